#pragma once
// Numbers as plotter files write them: short, exact and quick to make.

#include <QByteArray>
#include <cstdint>

namespace vantrel {

/** Appends a whole number. */
inline void AppendInteger(QByteArray& out, std::int64_t v) {
  char buffer[24];
  char* end = buffer + sizeof buffer;
  char* p = end;
  const bool negative = v < 0;
  std::uint64_t u = negative ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (negative) *--p = '-';
  out.append(p, end - p);
}

/** Appends thousandths as the shortest decimal: 12500 -> "12.5", -30 -> "-0.03". */
inline void AppendThousandths(QByteArray& out, std::int64_t v) {
  if (v < 0) {
    out.append('-');
    v = -v;
  }
  AppendInteger(out, v / 1000);
  int fraction = static_cast<int>(v % 1000);
  if (fraction == 0) return;
  int digits = 3;
  while (fraction % 10 == 0) {
    fraction /= 10;
    --digits;
  }
  char f[3];
  for (int i = digits - 1; i >= 0; --i) {
    f[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  out.append('.');
  out.append(f, digits);
}

}  // namespace vantrel
