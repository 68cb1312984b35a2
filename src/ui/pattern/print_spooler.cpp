#include "ui/pattern/print_spooler.h"

#include <cups/cups.h>

#include <QByteArray>
#include <QMarginsF>
#include <QPageSize>
#include <QSizeF>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace vantrel {
namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting request asks whether its time is up, in seconds.
constexpr double kTimeoutPollSeconds = 0.25;
// The library asks about its time only every poll or so, and may go on after it is up:
// the look-up stops this much before its bound, so the answer comes within it.
constexpr int kLookupMarginMs = 500;
// Between two looks at a job handed over.
constexpr int kFollowPollMs = 200;

// The time allowed to one conversation with the server; the library asks it
// whenever the server has been silent for a while.
struct Deadline {
  Clock::time_point End;
  bool Passed = false;
};

int KeepWaiting(http_t*, void* data) {
  auto* deadline = static_cast<Deadline*>(data);
  if (Clock::now() < deadline->End) return 1;
  deadline->Passed = true;
  return 0;
}

struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpCloser>;

struct DestsFree {
  int Count = 0;
  void operator()(cups_dest_t* dests) const { cupsFreeDests(Count, dests); }
};

struct DestInfoFree {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

/** A connection to the configured server; `refused` tells a quick refusal from silence. */
Connection Connect(Deadline& deadline, int timeoutMs, bool& refused) {
  const Clock::time_point start = Clock::now();
  Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                               timeoutMs, nullptr));
  // A server that is not there refuses at once; one that hangs lets the time run out.
  refused = !http && Clock::now() - start < std::chrono::milliseconds(timeoutMs / 2);
  if (http) httpSetTimeout(http.get(), kTimeoutPollSeconds, KeepWaiting, &deadline);
  return http;
}

int IntegerIn(ipp_t* collection, const char* name) {
  ipp_attribute_t* attr = ippFindAttribute(collection, name, IPP_TAG_INTEGER);
  return attr ? ippGetInteger(attr, 0) : -1;
}

/** The default page from the printer's "media-col" default: size and margins in 1/100 mm. */
std::optional<cups_size_t> DefaultMediaCol(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
  ipp_attribute_t* col = cupsFindDestDefault(http, dest, info, "media-col");
  if (!col || ippGetValueTag(col) != IPP_TAG_BEGIN_COLLECTION) return std::nullopt;
  ipp_t* media = ippGetCollection(col, 0);
  ipp_attribute_t* sizeAttr = ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION);
  if (!sizeAttr) return std::nullopt;
  ipp_t* size = ippGetCollection(sizeAttr, 0);
  cups_size_t out{};
  out.width = IntegerIn(size, "x-dimension");
  out.length = IntegerIn(size, "y-dimension");
  out.bottom = IntegerIn(media, "media-bottom-margin");
  out.left = IntegerIn(media, "media-left-margin");
  out.right = IntegerIn(media, "media-right-margin");
  out.top = IntegerIn(media, "media-top-margin");
  if (out.width <= 0 || out.length <= 0) return std::nullopt;
  return out;
}

/** The default page from the printer's "media" default name. */
std::optional<cups_size_t> DefaultMediaName(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
  ipp_attribute_t* media = cupsFindDestDefault(http, dest, info, "media");
  const char* name = media ? ippGetString(media, 0, nullptr) : nullptr;
  cups_size_t out{};
  if (!name || !cupsGetDestMediaByName(http, dest, info, name, CUPS_MEDIA_FLAGS_DEFAULT, &out))
    return std::nullopt;
  return out;
}

QPageLayout LayoutOf(const cups_size_t& media, int orientation) {
  const auto mm = [](int hundredths) { return hundredths > 0 ? hundredths / 100.0 : 0.0; };
  const QPageSize size(QSizeF(mm(media.width), mm(media.length)), QPageSize::Millimeter, QString(),
                       QPageSize::FuzzyMatch);
  const double left = mm(media.left), top = mm(media.top), right = mm(media.right),
               bottom = mm(media.bottom);
  // Margins follow the content: landscape turns it a quarter counter-clockwise on the
  // sheet, so the sheet's left margin becomes the top, reverse landscape the other way.
  switch (orientation) {
    case IPP_ORIENT_LANDSCAPE:
      return QPageLayout(size, QPageLayout::Landscape, QMarginsF(bottom, left, top, right),
                         QPageLayout::Millimeter);
    case IPP_ORIENT_REVERSE_LANDSCAPE:
      return QPageLayout(size, QPageLayout::Landscape, QMarginsF(top, right, bottom, left),
                         QPageLayout::Millimeter);
    default:
      return QPageLayout(size, QPageLayout::Portrait, QMarginsF(left, top, right, bottom),
                         QPageLayout::Millimeter);
  }
}

/** The printer's default page; A4 upright without margins when it names none. */
QPageLayout DefaultPage(http_t* http, cups_dest_t* dest) {
  std::unique_ptr<cups_dinfo_t, DestInfoFree> info(cupsCopyDestInfo(http, dest));
  std::optional<cups_size_t> media;
  int orientation = IPP_ORIENT_PORTRAIT;
  if (info) {
    media = DefaultMediaCol(http, dest, info.get());
    if (!media) media = DefaultMediaName(http, dest, info.get());
    ipp_attribute_t* attr = cupsFindDestDefault(http, dest, info.get(), "orientation-requested");
    if (attr && ippGetValueTag(attr) == IPP_TAG_ENUM) orientation = ippGetInteger(attr, 0);
  }
  if (const char* option = cupsGetOption("orientation-requested", dest->num_options, dest->options))
    orientation = QByteArray(option).toInt();
  if (!media) {
    cups_size_t a4{};
    a4.width = 21000;
    a4.length = 29700;
    media = a4;
  }
  return LayoutOf(*media, orientation);
}

}  // namespace

DefaultPrinter LookUpDefaultPrinter(int timeoutMs) {
  DefaultPrinter found;
  const int allowedMs = std::max(timeoutMs - kLookupMarginMs, timeoutMs / 2);
  Deadline deadline{Clock::now() + std::chrono::milliseconds(allowedMs)};
  bool refused = false;
  Connection http = Connect(deadline, allowedMs, refused);
  if (!http) {
    found.Status = refused ? SpoolerStatus::NoPrinter : SpoolerStatus::NotAnswering;
    return found;
  }
  // One small request first: cupsGetDests2 goes on looking for network printers for
  // a second or more after a silent server's time is up.
  {
    ipp_t* ping = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    ippDelete(cupsDoRequest(http.get(), ping, "/"));
    if (deadline.Passed) {
      found.Status = SpoolerStatus::NotAnswering;
      return found;
    }
  }
  cups_dest_t* list = nullptr;
  DestsFree release;
  release.Count = cupsGetDests2(http.get(), &list);
  std::unique_ptr<cups_dest_t, DestsFree> dests(list, release);
  if (deadline.Passed) {
    found.Status = SpoolerStatus::NotAnswering;
    return found;
  }
  if (release.Count <= 0) return found;  // no printer at all
  cups_dest_t* chosen = nullptr;
  for (int i = 0; i < release.Count; ++i)
    if (list[i].is_default) chosen = &list[i];
  if (!chosen) {
    // The default may be named (LPDEST, PRINTER, the user's options) and not exist.
    const char* wanted = cupsGetDefault2(http.get());
    if (deadline.Passed) {
      found.Status = SpoolerStatus::NotAnswering;
    } else if (wanted && *wanted) {
      found.Status = SpoolerStatus::DefaultMissing;
      found.Name = QString::fromUtf8(wanted);
    } else {
      found.Status = SpoolerStatus::NoDefault;
    }
    return found;
  }
  found.Name = QString::fromUtf8(chosen->name);
  found.Page = DefaultPage(http.get(), chosen);
  const char* state = cupsGetOption("printer-state", chosen->num_options, chosen->options);
  found.Stopped = state && QByteArray(state).toInt() == IPP_PSTATE_STOPPED;
  if (const char* message = cupsGetOption("printer-state-message", chosen->num_options, chosen->options))
    found.StateMessage = QString::fromUtf8(message).trimmed();
  found.Status = deadline.Passed ? SpoolerStatus::NotAnswering : SpoolerStatus::Ready;
  return found;
}

SubmittedJob SubmitPdfJob(const QString& printer, const QString& pdfFile, const QString& title,
                          int timeoutMs) {
  SubmittedJob job;
  Deadline deadline{Clock::now() + std::chrono::milliseconds(timeoutMs)};
  bool refused = false;
  Connection http = Connect(deadline, timeoutMs, refused);
  if (!http) {
    job.TimedOut = !refused;
    job.Error = QString::fromUtf8(cupsLastErrorString());
    return job;
  }
  const QByteArray name = printer.toUtf8();
  const QByteArray file = pdfFile.toLocal8Bit();
  const QByteArray jobTitle = title.toUtf8();
  job.JobId = cupsPrintFile2(http.get(), name.constData(), file.constData(), jobTitle.constData(),
                             0, nullptr);
  job.TimedOut = deadline.Passed;
  if (job.JobId <= 0) {
    job.JobId = 0;
    job.Error = QString::fromUtf8(cupsLastErrorString());
  }
  return job;
}

namespace {

std::string PrinterUri(const QString& printer) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   printer.toUtf8().constData());
  return uri;
}

QString TextOf(ipp_t* response, const char* name) {
  ipp_attribute_t* attr = ippFindAttribute(response, name, IPP_TAG_TEXT);
  const char* text = attr ? ippGetString(attr, 0, nullptr) : nullptr;
  return text ? QString::fromUtf8(text).trimmed() : QString();
}

struct IppFree {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Response = std::unique_ptr<ipp_t, IppFree>;

}  // namespace

FollowedJob FollowJob(const QString& printer, int jobId, int followMs) {
  FollowedJob followed;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(followMs);
  Deadline deadline{end};
  bool refused = false;
  Connection http = Connect(deadline, followMs, refused);
  if (!http) return followed;
  const std::string uri = PrinterUri(printer);
  for (;;) {
    ipp_t* jobRequest = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(jobRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddInteger(jobRequest, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    const Response job(cupsDoRequest(http.get(), jobRequest, "/"));
    ipp_attribute_t* jobState = job ? ippFindAttribute(job.get(), "job-state", IPP_TAG_ENUM) : nullptr;
    if (deadline.Passed || !jobState) return followed;
    const int state = ippGetInteger(jobState, 0);
    if (state == IPP_JSTATE_COMPLETED) {
      followed.End = FollowedJob::Outcome::Printed;
      return followed;
    }
    QString detail = TextOf(job.get(), "job-printer-state-message");
    if (detail.isEmpty()) detail = TextOf(job.get(), "job-state-message");
    if (state == IPP_JSTATE_STOPPED || state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) {
      followed.End = FollowedJob::Outcome::Ended;
      followed.Detail = detail;
      return followed;
    }
    ipp_t* printerRequest = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(printerRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    const Response queue(cupsDoRequest(http.get(), printerRequest, "/"));
    ipp_attribute_t* printerState = queue ? ippFindAttribute(queue.get(), "printer-state", IPP_TAG_ENUM) : nullptr;
    if (deadline.Passed) return followed;
    if (printerState && ippGetInteger(printerState, 0) == IPP_PSTATE_STOPPED) {
      followed.End = FollowedJob::Outcome::PrinterStopped;
      followed.Detail = TextOf(queue.get(), "printer-state-message");
      return followed;
    }
    if (Clock::now() + std::chrono::milliseconds(kFollowPollMs) >= end) {
      followed.End = FollowedJob::Outcome::Waiting;
      return followed;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kFollowPollMs));
  }
}

}  // namespace vantrel
