/*
 * Runs SQL through an ODBC driver manager that is loaded at run time. Connect fills one table of
 * function pointers shared by the whole process, then makes an environment and a connection
 * handle; the methods that run statements or end transactions go through that table and need a
 * Connect that succeeded first. Execute, Query and TableExists each make their own Statement,
 * whose handle is freed on return. Text parameters and text columns cross the driver as UTF-16 and
 * are UTF-8 on this side. A failure is returned as false with a one-line reason, mostly taken from
 * the driver's diagnostics.
 */
#include "core/SqlConnection.h"

#include <cctype>
#include <charconv>
#include <cstdint>

#include "core/ShownText.h"

#if defined(_WIN32)
#include <windows.h>

#include "device/SystemErrorWin32.h"
#else
#include <dlfcn.h>
#endif

namespace {

// The ODBC types and calls used, declared from the documented ODBC 3 API.
// The calls are __stdcall on 32-bit Windows (and plain C calls elsewhere).
#if defined(_WIN32) && !defined(_WIN64)
#define KESVO_SQL_API __stdcall
#else
#define KESVO_SQL_API
#endif
using SqlHandle = void*;
using SqlReturn = short;
using SqlSmallInt = short;
using SqlUSmallInt = unsigned short;
using SqlInteger = int32_t;
using SqlLen = intptr_t;  // 64 bits on 64-bit Windows and Linux, 32 on 32-bit
using SqlULen = uintptr_t;
using SqlChar = unsigned char;

constexpr SqlReturn kSuccess = 0, kSuccessWithInfo = 1, kNoData = 100;
constexpr SqlSmallInt kHandleEnv = 1, kHandleDbc = 2, kHandleStmt = 3;
constexpr SqlInteger kAttrOdbcVersion = 200, kOdbcVersion3 = 3;
constexpr SqlInteger kAttrAutocommit = 102, kAttrLoginTimeout = 103;
constexpr SqlInteger kIsUInteger = -5;
constexpr SqlSmallInt kNullTerminated = -3;
constexpr SqlUSmallInt kDriverNoPrompt = 0;
constexpr SqlSmallInt kCommit = 0, kRollback = 1;
constexpr SqlSmallInt kParamInput = 1;
constexpr SqlSmallInt kCChar = 1, kCWChar = -8, kCDouble = 8;
constexpr SqlSmallInt kSqlDouble = 8, kSqlWVarChar = -9;
// These stand in a length field in place of a byte count, so they must be tested before the field
// is used as a size.
constexpr SqlLen kNullData = -1, kNoTotal = -4;

// The signatures must match the ODBC calls exactly: Bind casts whatever address it finds to the
// field's type, so neither compiler nor loader notices a mismatch.
struct OdbcCalls {
  SqlReturn(KESVO_SQL_API* AllocHandle)(SqlSmallInt, SqlHandle, SqlHandle*);
  SqlReturn(KESVO_SQL_API* FreeHandle)(SqlSmallInt, SqlHandle);
  SqlReturn(KESVO_SQL_API* SetEnvAttr)(SqlHandle, SqlInteger, void*, SqlInteger);
  SqlReturn(KESVO_SQL_API* SetConnectAttr)(SqlHandle, SqlInteger, void*, SqlInteger);
  SqlReturn(KESVO_SQL_API* DriverConnect)(SqlHandle, void*, SqlChar*, SqlSmallInt, SqlChar*,
                                          SqlSmallInt, SqlSmallInt*, SqlUSmallInt);
  SqlReturn(KESVO_SQL_API* Disconnect)(SqlHandle);
  SqlReturn(KESVO_SQL_API* Prepare)(SqlHandle, SqlChar*, SqlInteger);
  SqlReturn(KESVO_SQL_API* BindParameter)(SqlHandle, SqlUSmallInt, SqlSmallInt, SqlSmallInt,
                                          SqlSmallInt, SqlULen, SqlSmallInt, void*, SqlLen,
                                          SqlLen*);
  SqlReturn(KESVO_SQL_API* Execute)(SqlHandle);
  SqlReturn(KESVO_SQL_API* Fetch)(SqlHandle);
  SqlReturn(KESVO_SQL_API* GetData)(SqlHandle, SqlUSmallInt, SqlSmallInt, void*, SqlLen, SqlLen*);
  SqlReturn(KESVO_SQL_API* EndTran)(SqlSmallInt, SqlHandle, SqlSmallInt);
  SqlReturn(KESVO_SQL_API* GetDiagRec)(SqlSmallInt, SqlHandle, SqlSmallInt, SqlChar*, SqlInteger*,
                                       SqlChar*, SqlSmallInt, SqlSmallInt*);
  SqlReturn(KESVO_SQL_API* Tables)(SqlHandle, SqlChar*, SqlSmallInt, SqlChar*, SqlSmallInt, SqlChar*,
                                   SqlSmallInt, SqlChar*, SqlSmallInt);
};

OdbcCalls calls;
bool bound = false;

#if defined(_WIN32)
constexpr const char* kDriverManager = "odbc32.dll";
void* OpenDriverManager() { return reinterpret_cast<void*>(LoadLibraryW(L"odbc32.dll")); }
void* Symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
std::string LoaderError() { return LastSystemErrorText(); }
#else
constexpr const char* kDriverManager = "libodbc.so.2";
// RTLD_NOW resolves the library's own symbols here, so a missing dependency fails at loading, with
// a text, and not in the middle of a later call.
void* OpenDriverManager() { return dlopen(kDriverManager, RTLD_NOW | RTLD_LOCAL); }
void* Symbol(void* library, const char* name) { return dlsym(library, name); }
// dlerror gives null when no error is pending, and reading it clears it, so it is called once and
// the result kept.
std::string LoaderError() {
  const char* text = dlerror();
  return text ? text : "unknown loader error";
}
#endif

// `Pointer` is deduced from the table field passed in, so the cast follows the field's declared
// type.
template <typename Pointer>
bool Bind(void* library, const char* name, Pointer& pointer, std::string& reason) {
  pointer = reinterpret_cast<Pointer>(Symbol(library, name));
  if (pointer) return true;
  reason = std::string("the ODBC driver manager ") + kDriverManager + " lacks " + name;
  return false;
}

// Binds the driver manager's calls once; a library that lacks one stays
// unused.
bool BindDriverManager(std::string& reason) {
  if (bound) return true;
  void* library = OpenDriverManager();
  if (!library) {
    reason = std::string("the ODBC driver manager ") + kDriverManager +
             " cannot be loaded: " + LoaderError();
    return false;
  }
  OdbcCalls c{};
  // The chain stops at the first call that is missing, which is the one `reason` names. Everything
  // goes into a local table first, so `calls` is never left half filled.
  bound = Bind(library, "SQLAllocHandle", c.AllocHandle, reason) &&
          Bind(library, "SQLFreeHandle", c.FreeHandle, reason) &&
          Bind(library, "SQLSetEnvAttr", c.SetEnvAttr, reason) &&
          Bind(library, "SQLSetConnectAttr", c.SetConnectAttr, reason) &&
          Bind(library, "SQLDriverConnect", c.DriverConnect, reason) &&
          Bind(library, "SQLDisconnect", c.Disconnect, reason) &&
          Bind(library, "SQLPrepare", c.Prepare, reason) &&
          Bind(library, "SQLBindParameter", c.BindParameter, reason) &&
          Bind(library, "SQLExecute", c.Execute, reason) &&
          Bind(library, "SQLFetch", c.Fetch, reason) &&
          Bind(library, "SQLGetData", c.GetData, reason) &&
          Bind(library, "SQLEndTran", c.EndTran, reason) &&
          Bind(library, "SQLGetDiagRec", c.GetDiagRec, reason) &&
          Bind(library, "SQLTables", c.Tables, reason);
  // The pointers are good only while the library stays loaded, so its handle must not be closed
  // once they are copied.
  if (bound) calls = c;
  return bound;
}

// kNoData is not a success here. Callers that can meet it test for it themselves: after an
// execution it is accepted, and in a fetch loop it is the normal end.
bool Succeeded(SqlReturn r) { return r == kSuccess || r == kSuccessWithInfo; }

// The diagnostics of a handle as one line: "STATE message; STATE message",
// line breaks and tabs as blanks, other control characters made visible.
std::string Diagnostics(SqlSmallInt type, SqlHandle handle, std::string* firstState = nullptr) {
  std::string text;
  // ODBC numbers diagnostic records from 1. At most four are read, and the first call that yields
  // none ends the loop.
  for (SqlSmallInt record = 1; record <= 4; ++record) {
    SqlChar state[6] = {};
    SqlChar message[1024] = {};
    SqlInteger native = 0;
    SqlSmallInt length = 0;
    if (!Succeeded(calls.GetDiagRec(type, handle, record, state, &native, message,
                                    static_cast<SqlSmallInt>(sizeof message), &length))) {
      break;
    }
    // The state of the first record is handed out as it is, so a caller can test a code and not a
    // message. Without any record `firstState` keeps its old content.
    if (firstState && record == 1) *firstState = reinterpret_cast<const char*>(state);
    std::string line = reinterpret_cast<const char*>(state);
    line += ' ';
    // Starting as true drops the blanks at the front of the message, and later runs shrink to one:
    // "a\r\n\tb" becomes "a b".
    bool blank = true;
    for (const SqlChar* p = message; *p; ++p) {
      const bool space = *p == ' ' || *p == '\n' || *p == '\r' || *p == '\t';
      if (space && blank) continue;
      line += space ? ' ' : static_cast<char>(*p);
      blank = space;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!text.empty()) text += "; ";
    text += line;
  }
  return text.empty() ? std::string("no diagnostics") : ShownText(text);
}

std::u16string Utf16Text(std::string_view utf8) {
  std::u16string out;
  // Enough for any input, since no UTF-8 character takes more UTF-16 units than it has bytes.
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Char c = NextUtf8Char(utf8, i);
    i += c.length;
    if (c.code >= 0x10000) {
      // Codes above U+FFFF become a surrogate pair. U+1F600 leaves 0xF600, whose upper bits 0x3D
      // give D83D and whose lower ten bits 0x200 give DE00.
      const uint32_t v = c.code - 0x10000;
      out += static_cast<char16_t>(0xD800 + (v >> 10));
      out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      out += static_cast<char16_t>(c.code);
    }
  }
  return out;
}

std::string Utf8Text(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    uint32_t code = utf16[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] < 0xE000) {
      // The `++i` uses up the second half of the pair, so the loop does not meet it again as a
      // lone surrogate.
      code = 0x10000 + ((code - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    } else if (code >= 0xD800 && code < 0xE000) {
      // Half a pair has no UTF-8 form, so it becomes the replacement character.
      code = 0xFFFD;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

// A statement handle freed when it goes; its parameters' buffers live with
// it until it is executed.
class Statement {
 public:
  // A constructor cannot return a failure, so a null handle marks it; Prepare and TableExists test
  // for that before using the handle.
  explicit Statement(SqlHandle connection) {
    if (!Succeeded(calls.AllocHandle(kHandleStmt, connection, &handle_))) handle_ = nullptr;
  }
  // The object owns its handle and must not be copied, or two destructors would free the same one.
  ~Statement() {
    if (handle_) calls.FreeHandle(kHandleStmt, handle_);
  }
  SqlHandle Handle() const { return handle_; }

  // Prepares `sql` and binds `parameters` in order; false with the reason.
  bool Prepare(std::string_view sql, const std::vector<SqlValue>& parameters,
               std::string& reason) {
    if (!handle_) {
      reason = "cannot make a statement";
      return false;
    }
    // A copy, because the ODBC call takes a pointer to non-const characters. The length goes
    // along, so the end does not depend on a terminator.
    std::string text(sql);
    if (!Succeeded(calls.Prepare(handle_, reinterpret_cast<SqlChar*>(text.data()),
                                 static_cast<SqlInteger>(text.size())))) {
      reason = Diagnostics(kHandleStmt, handle_);
      return false;
    }
    // Sized once: the buffers bound must not move.
    texts_.resize(parameters.size());
    numbers_.resize(parameters.size());
    lengths_.resize(parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i) {
      const SqlValue& p = parameters[i];
      const bool number = p.kind == SqlValue::Kind::Number;
      // A number without any text is sent as NULL, not as zero.
      const bool null = p.kind == SqlValue::Kind::Null || (number && p.text.empty());
      // These defaults also serve a NULL of kind Null, which is bound as wide text with no data.
      SqlSmallInt cType = kCWChar, sqlType = kSqlWVarChar;
      SqlULen size = 1;
      void* data = nullptr;
      SqlLen bytes = 0;
      // A number travels as its decimal text but is declared as a double, so the driver does the
      // conversion.
      if (number) {
        cType = kCChar;
        sqlType = kSqlDouble;
        size = 15;
        numbers_[i] = p.text;
        data = numbers_[i].data();
        bytes = static_cast<SqlLen>(numbers_[i].size());
      } else if (!null) {
        texts_[i] = Utf16Text(p.text);
        // `size` counts UTF-16 units and `bytes` counts bytes: "abc" has size 3 and 6 bytes. An
        // empty text gets size 1 but length 0, so it arrives as empty text and not as NULL.
        size = texts_[i].empty() ? 1 : texts_[i].size();
        data = texts_[i].data();
        bytes = static_cast<SqlLen>(texts_[i].size() * sizeof(char16_t));
      }
      // The driver is given the address of this entry and reads it at execution, so `lengths_` is
      // bound by the same rule as the text buffers: no resizing after the first bind.
      lengths_[i] = null ? kNullData : bytes;
      if (!Succeeded(calls.BindParameter(handle_, static_cast<SqlUSmallInt>(i + 1), kParamInput,
                                         cType, sqlType, size, 0, data, bytes, &lengths_[i]))) {
        reason = Diagnostics(kHandleStmt, handle_);
        return false;
      }
    }
    return true;
  }

 private:
  SqlHandle handle_ = nullptr;
  std::vector<std::u16string> texts_;
  std::vector<std::string> numbers_;
  std::vector<SqlLen> lengths_;
};

// A column's value as text (a number as its shortest exact decimal text);
// false with the reason.
bool ReadColumn(SqlHandle statement, SqlUSmallInt column, SqlValue::Kind kind, SqlValue& value,
                std::string& reason) {
  // Set first, so a NULL column can simply return true, and a failed read does not leave the value
  // of the previous row.
  value = SqlValue::Null();
  if (kind == SqlValue::Kind::Number) {
    double number = 0;
    SqlLen indicator = 0;
    if (!Succeeded(calls.GetData(statement, column, kCDouble, &number, sizeof number, &indicator))) {
      reason = Diagnostics(kHandleStmt, statement);
      return false;
    }
    if (indicator == kNullData) return true;
    // Fixed notation writes out all the zeros: the largest double takes 309 digits and the
    // smallest, 5e-324, takes 326 characters. Both fit with a sign.
    char text[400];
    const auto [end, error] = std::to_chars(text, text + sizeof text, number, std::chars_format::fixed);
    if (error != std::errc()) {
      reason = "a number column cannot be written as text";
      return false;
    }
    value = SqlValue::Number(std::string_view(text, static_cast<size_t>(end - text)));
    return true;
  }
  std::u16string text;
  char16_t chunk[2048];
  // Each SQLGetData call on the same column continues where the last one stopped, so long text is
  // collected in pieces.
  for (;;) {
    SqlLen indicator = 0;
    const SqlReturn r =
        calls.GetData(statement, column, kCWChar, chunk, sizeof chunk, &indicator);
    // The earlier pieces already held the whole text.
    if (r == kNoData) break;
    if (!Succeeded(r)) {
      reason = Diagnostics(kHandleStmt, statement);
      return false;
    }
    if (indicator == kNullData) return true;
    const size_t room = sizeof chunk / sizeof chunk[0] - 1;  // less the terminating NUL
    // The indicator tells the bytes left before this call, not those delivered, so a larger or
    // unknown count means a full chunk. For 5000 units it reads 10000, 5906 and 1812 bytes, and
    // 2047, 2047 and 906 units are appended.
    const size_t units = indicator == kNoTotal || indicator / 2 > static_cast<SqlLen>(room)
                             ? room
                             : static_cast<size_t>(indicator) / 2;
    text.append(chunk, units);
    // Plain success means the rest fitted. Success with info means the text was cut to the chunk,
    // so another turn follows.
    if (r == kSuccess) break;
  }
  // Converted only once the pieces are joined, because a surrogate pair may be split between two
  // chunks.
  value = SqlValue::Text(Utf8Text(text));
  return true;
}

}  // namespace

// Looks for either key anywhere, followed by optional blanks and "=". It leans towards refusing:
// "MyPwd =x" counts although the key is the tail of a longer word, and so does "PWD=" with nothing
// after it.
bool ConnectionTextHoldsPassword(std::string_view connection) {
  std::string lower(connection);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which non-ASCII bytes can be.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view key : {std::string_view("pwd"), std::string_view("password")}) {
    // A hit without "=" does not end the search; in "DSN=pwd;PWD=x" only the second one decides.
    for (size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, at + 1)) {
      size_t next = at + key.size();
      while (next < lower.size() && (lower[next] == ' ' || lower[next] == '\t')) ++next;
      if (next < lower.size() && lower[next] == '=') return true;
    }
  }
  return false;
}

SqlConnection::~SqlConnection() { Disconnect(); }

// The order is fixed by ODBC: close the connection, free its handle, then free the environment it
// was made from. Cleared handles make a second call do nothing, so Connect and the destructor can
// call this in any state.
void SqlConnection::Disconnect() {
  if (connection_) {
    calls.Disconnect(connection_);
    calls.FreeHandle(kHandleDbc, connection_);
    connection_ = nullptr;
  }
  if (environment_) {
    calls.FreeHandle(kHandleEnv, environment_);
    environment_ = nullptr;
  }
}

bool SqlConnection::Connect(const std::string& connection, int timeoutSeconds,
                            std::string& reason) {
  // The old connection goes first, so a failed Connect leaves the object without any connection.
  Disconnect();
  if (ConnectionTextHoldsPassword(connection)) {
    reason = "the connection text holds a password, which is not taken";
    return false;
  }
  if (!BindDriverManager(reason)) return false;
  if (!Succeeded(calls.AllocHandle(kHandleEnv, nullptr, &environment_))) {
    // Cleared so that a later Disconnect does not try to free it. There is no handle to ask for
    // diagnostics either, hence the fixed reason.
    environment_ = nullptr;
    reason = "the ODBC driver manager gives no environment";
    return false;
  }
  // The version must be declared before a connection handle is made from the environment. The
  // number itself is passed in the pointer argument, not the address of a variable.
  calls.SetEnvAttr(environment_, kAttrOdbcVersion,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(kOdbcVersion3)), 0);
  // Kept local until the connection is open, so `connection_` never holds a handle that Disconnect
  // would close without its having been opened.
  SqlHandle dbc = nullptr;
  if (!Succeeded(calls.AllocHandle(kHandleDbc, environment_, &dbc))) {
    reason = Diagnostics(kHandleEnv, environment_);
    Disconnect();
    return false;
  }
  // A login timeout has to be set before connecting. The result is not looked at, so a driver that
  // refuses the setting does not prevent the connection.
  calls.SetConnectAttr(dbc, kAttrLoginTimeout,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(timeoutSeconds)), kIsUInteger);
  std::string text = connection;
  // No completed connection text is asked for: it may hold the DSN's password.
  if (!Succeeded(calls.DriverConnect(dbc, nullptr, reinterpret_cast<SqlChar*>(text.data()),
                                     kNullTerminated, nullptr, 0, nullptr, kDriverNoPrompt))) {
    // Diagnostics belong to the handle, so they must be read before it is freed. Disconnect then
    // has only the environment left to free.
    reason = Diagnostics(kHandleDbc, dbc);
    calls.FreeHandle(kHandleDbc, dbc);
    Disconnect();
    return false;
  }
  connection_ = dbc;
  return true;
}

// With autocommit off, statements gather in a transaction until EndTransaction commits or rolls it
// back.
bool SqlConnection::SetAutocommit(bool on, std::string& reason) {
  if (!Succeeded(calls.SetConnectAttr(connection_, kAttrAutocommit,
                                      reinterpret_cast<void*>(static_cast<uintptr_t>(on ? 1 : 0)),
                                      kIsUInteger))) {
    reason = Diagnostics(kHandleDbc, connection_);
    return false;
  }
  return true;
}

bool SqlConnection::EndTransaction(bool commit, std::string& reason) {
  // Given the connection's handle and not the environment's, this ends the work of this one
  // connection only.
  if (!Succeeded(calls.EndTran(kHandleDbc, connection_, commit ? kCommit : kRollback))) {
    reason = Diagnostics(kHandleDbc, connection_);
    return false;
  }
  return true;
}

bool SqlConnection::Execute(std::string_view sql, const std::vector<SqlValue>& parameters,
                            std::string& reason, std::string* state) {
  Statement statement(connection_);
  // A failure here leaves `state` untouched; it is filled only when the execution itself fails and
  // the driver supplies a record.
  if (!statement.Prepare(sql, parameters, reason)) return false;
  const SqlReturn r = calls.Execute(statement.Handle());
  // ODBC 3 answers "no data" when an update or delete matched no row, which is a valid outcome and
  // not a failure.
  if (!Succeeded(r) && r != kNoData) {
    reason = Diagnostics(kHandleStmt, statement.Handle(), state);
    return false;
  }
  return true;
}

bool SqlConnection::Query(std::string_view sql, const std::vector<SqlValue>& parameters,
                          const std::vector<SqlValue::Kind>& kinds,
                          const std::function<void(const std::vector<SqlValue>& row)>& onRow,
                          std::string& reason) {
  Statement statement(connection_);
  if (!statement.Prepare(sql, parameters, reason)) return false;
  SqlReturn r = calls.Execute(statement.Handle());
  if (!Succeeded(r) && r != kNoData) {
    reason = Diagnostics(kHandleStmt, statement.Handle());
    return false;
  }
  // `kinds` must name the result columns in order, one entry for each column to read. The same
  // vector serves every row, so `onRow` has to copy what it wants to keep.
  std::vector<SqlValue> row(kinds.size());
  while (Succeeded(r = calls.Fetch(statement.Handle()))) {
    // Columns are read from left to right, since many drivers allow SQLGetData only in rising
    // column order.
    for (size_t i = 0; i < kinds.size(); ++i) {
      if (!ReadColumn(statement.Handle(), static_cast<SqlUSmallInt>(i + 1), kinds[i], row[i],
                      reason)) {
        return false;
      }
    }
    onRow(row);
  }
  // The loop ends on the last row and on an error alike, and only "no data" is a complete result.
  // After a failure, rows already passed to `onRow` have to be treated as partial by the caller.
  if (r != kNoData) {
    reason = Diagnostics(kHandleStmt, statement.Handle());
    return false;
  }
  return true;
}

// `exists` means something only when true is returned: the rows are read to the end, so that an
// error while fetching is reported and not taken for an answer.
bool SqlConnection::TableExists(const std::string& name, bool& exists, std::string& reason) {
  exists = false;
  Statement statement(connection_);
  if (!statement.Handle()) {
    reason = "cannot make a statement";
    return false;
  }
  std::string table = name;
  // Limits the catalog search to entries of type TABLE, so a view does not count.
  std::string type = "TABLE";
  if (!Succeeded(calls.Tables(statement.Handle(), nullptr, 0, nullptr, 0,
                              reinterpret_cast<SqlChar*>(table.data()), kNullTerminated,
                              reinterpret_cast<SqlChar*>(type.data()), kNullTerminated))) {
    reason = Diagnostics(kHandleStmt, statement.Handle());
    return false;
  }
  SqlReturn r;
  while (Succeeded(r = calls.Fetch(statement.Handle()))) exists = true;
  if (r != kNoData) {
    reason = Diagnostics(kHandleStmt, statement.Handle());
    return false;
  }
  return true;
}
