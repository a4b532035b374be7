// The Linux front end of the main window: Qt widgets made from the layout
// table, each reporting what the operator did to the toolkit-free window
// (TAudioANC), which runs the handlers; the client area copies the window's
// canvas to the screen, and every expose runs FormPaint first.
#pragma once

#include <QMainWindow>
#include <QWidget>
#include <array>
#include <string>

#include "app/FrontEnd.h"
#include "app/KesvoTest1.h"

class QAction;
class QFileDialog;
class QTimer;
class QtMainWindow;

// The client area: shows the canvas and reports presses on it where no
// control lies.
class ClientArea : public QWidget {
  Q_OBJECT
 public:
  explicit ClientArea(QtMainWindow* window);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QtMainWindow* window_;
};

class QtMainWindow : public QMainWindow, public FrontEnd {
  Q_OBJECT

 public:
  explicit QtMainWindow(QWidget* parent = nullptr);
  ~QtMainWindow() override;

  TAudioANC& form() { return form_; }
  Canvas& canvas() { return form_.canvas(); }
  ClientArea* client() { return client_; }
  QWidget* Widget(Control control) const { return widgets_[Index(control)]; }
  QAction* Action(Control control) const { return actions_[Index(control)]; }

  // The timer that ticks Timer1's event.
  QTimer* timer() const { return timer_; }

  // FrontEnd
  void ShowText(Control control, std::string_view text) override;
  void ShowChecked(Control control, bool checked) override;
  void ShowPosition(Control control, int position) override;
  void ShowVisible(Control control, bool visible) override;
  Control FocusedControl() const override;
  void ShowFocus(Control control) override;
  void ShowPlace(Control control, int left, int top) override;
  void ShowSize(Control control, int width, int height) override;
  void ShowColours(Control control, uint32_t text, uint32_t background) override;
  void ShowList(Control control, const std::vector<std::string>& lines) override;
  void ShowCanvas() override;
  void CloseWindow() override;
  void StopTimer() override;
  std::string AskSavePath() override;
  std::string AskPlanPath() override;
  bool AskUnitSerial(std::string_view prompt, std::string& serial) override;
  bool AskConfirm(std::string_view text) override;
  std::string AskLogPath() override;
  bool HandlePendingInput() override;
  int ListColumns(Control list) const override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Tab and Shift+Tab follow the layout's tab order (TAudioANC::NextTabStop).
  bool focusNextPrevChild(bool next) override;

 private:
  friend class ClientArea;
  static size_t Index(Control control) { return static_cast<size_t>(control); }
  void BuildControls();
  void BuildMenu();
  void WireControl(const ComponentLayout& layout);
  template <typename T>
  T* Find(Control control) const;

  TAudioANC form_;
  ClientArea* client_ = nullptr;
  QTimer* timer_ = nullptr;
  QFileDialog* saveDialog_ = nullptr;  // made when first needed
  QFileDialog* openDialog_ = nullptr;  // made when first needed
  QFileDialog* logDialog_ = nullptr;   // made when first needed
  std::array<QWidget*, kComponentCount> widgets_{};
  std::array<QAction*, kComponentCount> actions_{};
  bool flushing_ = false;
  bool shownOnce_ = false;
};
