#pragma once
// The outcome of writing a file, shared by the design file, the exports, the
// templates and the command line: what happened, what kind of fault, a message
// the user can act on and the bytes written.

#include <QString>
#include <QtGlobal>

namespace vantrel {

/** The exit statuses of the command line, as --help and the README list them. */
enum ExitStatus : int {
  kExitOk = 0,
  /** An unknown option, a missing or malformed value, options that do not go together. */
  kExitBadArguments = 2,
  /** The design file cannot be read or does not hold a valid design. */
  kExitBadDesign = 3,
  /** The output file cannot be written (or writing it failed); nothing is left behind. */
  kExitCannotWrite = 4,
};

struct Result {
  enum class Status { Written, Cancelled, Failed };
  enum class Fault {
    None,
    /** The settings or the request cannot be carried out. */
    BadRequest,
    /** The design is not valid. */
    BadDesign,
    /** The target cannot be opened or written (a missing folder, a refused target, a pipe nobody reads). */
    CannotWrite,
    /** The disk or the device has no room left. */
    DiskFull,
    /** The machine has not the memory or the threads for it. */
    NoResources,
  };
  Status Outcome = Status::Failed;
  Fault Kind = Fault::None;
  /** Why it failed, as a sentence for the user that names the file. */
  QString Error;
  /** The bytes written. */
  qint64 Bytes = 0;

  bool Ok() const { return Outcome == Status::Written; }
  explicit operator bool() const { return Ok(); }

  static Result Written(qint64 bytes) { return {Status::Written, Fault::None, {}, bytes}; }
  static Result Cancelled() { return {Status::Cancelled, Fault::None, {}, 0}; }
  static Result Failed(Fault kind, const QString& error) { return {Status::Failed, kind, error, 0}; }
};

/** What exports have always returned. */
using ExportResult = Result;

/** The command line's exit status for `result`. */
inline int ExitStatusOf(const Result& result) {
  if (result.Ok()) return kExitOk;
  switch (result.Kind) {
    case Result::Fault::BadRequest: return kExitBadArguments;
    case Result::Fault::BadDesign: return kExitBadDesign;
    default: return kExitCannotWrite;
  }
}

}  // namespace vantrel
