// The main window: every control at its fixed position, the menus, the
// drawing surface of the plots, and the wiring of each event to its handler.
#pragma once

#include <QMainWindow>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "core/WindowControls.h"
#include "views/Canvas.h"

class QAction;
class QCheckBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;
class QToolButton;
class TAudioANC;

// The client area: shows the canvas and reports the window's own mouse
// events. Every paint that the window did not ask for itself (first show,
// uncovering, a child hidden) runs FormPaint first.
class ClientArea : public QWidget {
  Q_OBJECT
 public:
  explicit ClientArea(TAudioANC* window);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TAudioANC* window_;
};

class TAudioANC : public QMainWindow, public WindowControls {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 565;
  static constexpr int kClientHeight = 507;

  explicit TAudioANC(QWidget* parent = nullptr);
  ~TAudioANC() override;

  // Components, in their declaration order.
  QFrame* panel1;
  QLineEdit* Edit1;
  QLabel* Label1;
  QLabel* Label2;
  QLineEdit* Edit2;
  QLabel* Label3;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QPushButton* Button1;
  QPushButton* Button2;
  QLabel* Label4;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton2;
  QMenuBar* MainMenu1;
  QMenu* System1;
  QAction* Exit1;
  QPushButton* Button3;
  QAction* Microphone1;
  QScrollBar* ScrollBar1;
  QScrollBar* ScrollBar2;
  QPushButton* Button5;
  QPushButton* Button6;
  QFileDialog* SaveDialog1 = nullptr;  // made when first needed
  QMenu* Results1;
  QAction* ShowTable1;
  QFrame* Panel3;
  QPushButton* Button7;
  QAction* ShowLastSpectra1;
  QListWidget* ListBox1;
  QMenu* Display1;
  QMenu* DistortionCalculation1;
  QAction* Harmonic1;
  QAction* All1;
  QAction* N6;
  QAction* N7;
  QToolButton* SpeedButton3;
  QToolButton* SpeedButton4;
  QAction* StimulusSamplingRate1;
  QTimer* Timer1;
  QCheckBox* RecordCont;
  QScrollBar* StartBar;
  QScrollBar* BinBar;
  QPushButton* Button8;
  QPushButton* Button9;
  QLabel* Label13;
  QLabel* Label14;
  QPushButton* Button10;
  QPushButton* Button11;
  QPushButton* Button12;
  QFrame* Panel2;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QAction* RunSweep1;      // "Run Multifrequency &Sweep"
  QPushButton* Button13;   // "Save &Table..." on the result panel

  // The drawing surface of the client area.
  Canvas& canvas() { return *canvas_; }
  ClientArea* client() { return client_; }

  // Erases the client area with the window colour, runs FormPaint and shows
  // the result before returning.
  void RepaintNow() override;
  // Shows what the handlers drew into the canvas, before returning.
  void FlushCanvas();

  // Event handlers.
  void FormCreate();
  void FormShow();
  void FormPaint();
  void FormClose();
  void CheckBox1Click();
  void CheckBox2Click();
  void Edit2Change();
  void Edit4Change();
  void Edit1Change();
  void Edit3Change();
  void Button1MouseDown();
  void Button1MouseUp();
  void Button2MouseDown();
  void Button2MouseUp();
  void ScrollBar1Change();
  void ScrollBar2Change();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button12Click();
  void Button3Click();
  void Timer1Timer();
  void Exit1Click();
  void Harmonic1Click();
  void All1Click();
  void Button8Click();
  void Button9Click();
  void Button10Click();
  void Button11Click();
  void StartBarChange();
  void BinBarChange();
  void FormMouseDown(int x, int y);
  void FormMouseUp(int x, int y);
  void ShowTable1Click();
  void ShowLastSpectra1Click();
  void RunSweep1Click();
  void Button13Click();

  // Asks for the path "Save &Table..." writes to, empty for none; SaveDialog1
  // unless replaced (tests replace it).
  std::function<std::string()> SavePathChooser;

  // WindowControls
  std::string Text(Control control) const override;
  void SetText(Control control, std::string_view text) override;
  bool Checked(Control control) const override;
  void SetChecked(Control control, bool checked) override;
  int Position(Control control) const override;
  void SetPosition(Control control, int position) override;
  bool Visible(Control control) const override;
  void SetVisible(Control control, bool visible) override;
  void StopTimer() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class ClientArea;
  void BuildChannelPanel();
  void BuildResultPanel();
  void BuildSpectrumControls();
  void BuildMenu();
  void WireEvents();
  QWidget* Widget(Control control) const;
  QAction* MenuAction(Control control) const;
  void ShowTable(const std::vector<std::string>& lines);

  ClientArea* client_ = nullptr;
  std::unique_ptr<Canvas> canvas_;
  bool shown_ = false;
  bool closed_ = false;
  bool flushing_ = false;
  // CSV text of the table the list shows, taken when it was listed.
  std::string listedTableCsv_;
};
