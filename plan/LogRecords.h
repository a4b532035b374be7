// The results log's CSV read as records, byte by byte as the data arrives,
// keeping only the record being read, so a log's size costs time, not
// memory. What the records mean is the statistics' business
// (PlanStatistics.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// Fields of a results log's row that are kept (the traced form's fifteen;
// the nine of the old form are its first nine); a field longer than
// kMaxLogFieldBytes is no field of a results log: reading it stops there,
// so one endless line cannot fill the memory.
constexpr size_t kLogFieldCount = 15;
constexpr size_t kMaxLogFieldBytes = 64 * 1024;

// Splits the bytes of a CSV file into records as they arrive, keeping only
// the record being read. Each record goes to `onRecord(fields, count, sound,
// torn, line)`: the first kLogFieldCount fields, the number of fields, whether
// the quoting was sound and no field too long, whether the data ended inside
// it, and the line it starts on. A CR before a record's LF is dropped.
template <typename OnRecord>
class CsvRecords {
 public:
  explicit CsvRecords(OnRecord onRecord) : onRecord_(std::move(onRecord)) {}

  void Feed(const char* data, size_t size) {
    const char* p = data;
    const char* const end = data + size;
    while (p < end) {
      started_ = true;
      switch (state_) {
        case State::FieldStart:
          if (*p == '"') {
            ++p;
            quoted_ = true;
            state_ = State::Quoted;
            break;
          }
          state_ = State::Unquoted;
          [[fallthrough]];
        case State::Unquoted: {
          // The field's ordinary bytes at once, then what ends them.
          const char* stop = p;
          while (stop < end && *stop != ',' && *stop != '\n' && *stop != '"') ++stop;
          Append(p, static_cast<size_t>(stop - p));
          p = stop;
          if (p == end) break;
          const char c = *p++;
          if (c == ',') {
            EndField();
          } else if (c == '\n') {
            EndRecord();
          } else {
            sound_ = false;  // a quote inside an unquoted field
            Append(&c, 1);
          }
          break;
        }
        case State::Quoted: {
          const char* stop = p;
          for (; stop < end && *stop != '"'; ++stop) line_ += *stop == '\n';
          Append(p, static_cast<size_t>(stop - p));
          p = stop;
          if (p < end) {
            ++p;
            state_ = State::AfterQuote;
          }
          break;
        }
        case State::AfterQuote: {
          const char c = *p++;
          if (c == '"') {
            Append(&c, 1);
            state_ = State::Quoted;
          } else if (c == ',') {
            EndField();
          } else if (c == '\n') {
            EndRecord();
          } else if (c == '\r') {
            state_ = State::AfterQuoteReturn;
          } else {
            sound_ = false;  // text after a closing quote
          }
          break;
        }
        case State::AfterQuoteReturn:
          if (*p == '\n') {
            ++p;
            EndRecord();
          } else {
            sound_ = false;
            state_ = State::AfterQuote;
          }
          break;
      }
    }
  }

  // Hands on a record the data ended inside, if any.
  void Finish() {
    if (started_) Deliver(true);
  }

 private:
  enum class State { FieldStart, Unquoted, Quoted, AfterQuote, AfterQuoteReturn };

  void Append(const char* bytes, size_t count) {
    if (count_ >= kLogFieldCount || count == 0) return;
    std::string& field = fields_[count_];
    const size_t room = kMaxLogFieldBytes - field.size();
    if (count > room) {
      sound_ = false;
      count = room;
    }
    field.append(bytes, count);
  }

  void EndField() {
    ++count_;
    if (count_ < kLogFieldCount) fields_[count_].clear();
    quoted_ = false;
    state_ = State::FieldStart;
  }

  void EndRecord() {
    if (!quoted_ && count_ < kLogFieldCount && !fields_[count_].empty() &&
        fields_[count_].back() == '\r') {
      fields_[count_].pop_back();
    }
    Deliver(false);
    ++line_;
    recordLine_ = line_;
  }

  void Deliver(bool torn) {
    onRecord_(fields_, count_ + 1, sound_ && !(torn && state_ == State::Quoted), torn,
              recordLine_);
    count_ = 0;
    fields_[0].clear();
    sound_ = true;
    started_ = quoted_ = false;
    state_ = State::FieldStart;
  }

  OnRecord onRecord_;
  std::string fields_[kLogFieldCount];
  size_t count_ = 0;
  bool sound_ = true, started_ = false, quoted_ = false;
  State state_ = State::FieldStart;
  int64_t line_ = 1, recordLine_ = 1;
};
