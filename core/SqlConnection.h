// A connection to an SQL server through the system's ODBC driver manager
// (unixODBC's libodbc.so.2 on Linux, odbc32.dll on Windows), bound at run
// time on the first connection: a program that never connects needs no ODBC
// at all. The fourteen ODBC calls used are declared in SqlConnection.cpp from
// the documented ODBC API. Statements take bound parameters only (text goes
// to the server as UTF-16 values, never into the statement's text); rows come
// back as text, a number column as the shortest decimal text that reads back
// as the same double. Every failure comes with a one-line reason made of the
// driver manager's and the driver's diagnostics.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A parameter or a column: text, a number (a decimal text the server reads
// as a double, "999.02"), or NULL.
struct SqlValue {
  enum class Kind { Null, Text, Number };
  Kind kind = Kind::Null;
  std::string text;
  static SqlValue Null() { return {}; }
  static SqlValue Text(std::string_view t) { return {Kind::Text, std::string(t)}; }
  static SqlValue Number(std::string_view t) { return {Kind::Number, std::string(t)}; }
};

// Whether a connection text names a password ("PWD=" or "Password=", any
// case, at any place, blanks allowed before the "="): such a text is
// refused before anything is connected, and never shown.
bool ConnectionTextHoldsPassword(std::string_view connection);

class SqlConnection {
 public:
  SqlConnection() = default;
  ~SqlConnection();
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

  // Binds the driver manager (once per process) and connects with the
  // connection text ("DSN=NAME"), with no prompt and a login timeout of
  // `timeoutSeconds`. Commits are automatic until SetAutocommit(false).
  bool Connect(const std::string& connection, int timeoutSeconds, std::string& reason);
  bool Connected() const { return connection_ != nullptr; }
  void Disconnect();

  // Off: each statement joins a transaction that EndTransaction ends.
  bool SetAutocommit(bool on, std::string& reason);
  bool EndTransaction(bool commit, std::string& reason);

  // Runs a statement with its parameters bound in order ("?" marks them).
  // `state` receives the SQLSTATE of a failure ("23505": a unique key).
  bool Execute(std::string_view sql, const std::vector<SqlValue>& parameters, std::string& reason,
               std::string* state = nullptr);

  // Whether the catalog lists a table of that name (ODBC's SQLTables, so
  // that no statement has to fail to tell).
  bool TableExists(const std::string& name, bool& exists, std::string& reason);

  // Runs a query and hands each row's columns to `onRow`, read as `kinds`
  // says (Text or Number; a NULL column comes as Kind::Null).
  bool Query(std::string_view sql, const std::vector<SqlValue>& parameters,
             const std::vector<SqlValue::Kind>& kinds,
             const std::function<void(const std::vector<SqlValue>& row)>& onRow,
             std::string& reason);

 private:
  void* environment_ = nullptr;
  void* connection_ = nullptr;
};
