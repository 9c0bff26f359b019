#include "valuetext/double_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace valuetext {
namespace {

// ---------------------------------------------------------------------------
// Unsigned integers of any size, little-endian 32-bit limbs: only what exact
// decimal-to-binary rounding and exact integer printing need.
class BigNumber {
 public:
  BigNumber() = default;
  explicit BigNumber(uint64_t v) {
    while (v != 0) {
      limbs_.push_back(static_cast<uint32_t>(v));
      v >>= 32;
    }
  }

  bool isZero() const { return limbs_.empty(); }

  void multiplyAdd(uint32_t factor, uint32_t addend) {
    uint64_t carry = addend;
    for (uint32_t& limb : limbs_) {
      const uint64_t product = uint64_t{limb} * factor + carry;
      limb = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
  }

  void multiplyByPowerOfTen(int exponent) {
    for (; exponent >= 9; exponent -= 9) multiplyAdd(1000000000u, 0);
    static constexpr uint32_t kSmallPowers[] = {1,      10,      100,      1000,     10000,
                                                100000, 1000000, 10000000, 100000000};
    if (exponent > 0) multiplyAdd(kSmallPowers[exponent], 0);
  }

  void shiftLeft(int bits) {
    if (isZero() || bits == 0) return;
    const int whole = bits / 32;
    const int part = bits % 32;
    if (part != 0) {
      uint32_t carry = 0;
      for (uint32_t& limb : limbs_) {
        const uint32_t next = limb >> (32 - part);
        limb = (limb << part) | carry;
        carry = next;
      }
      if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), static_cast<size_t>(whole), 0u);
  }

  // Divides by divisor (not zero) and answers the remainder.
  uint32_t divideSmall(uint32_t divisor) {
    uint64_t remainder = 0;
    for (size_t i = limbs_.size(); i-- > 0;) {
      const uint64_t part = (remainder << 32) | limbs_[i];
      limbs_[i] = static_cast<uint32_t>(part / divisor);
      remainder = part % divisor;
    }
    trim();
    return static_cast<uint32_t>(remainder);
  }

  int bitLength() const {
    if (isZero()) return 0;
    int top = 0;
    for (uint32_t v = limbs_.back(); v != 0; v >>= 1) ++top;
    return static_cast<int>(limbs_.size() - 1) * 32 + top;
  }

  void add(const BigNumber& other) {
    uint64_t carry = 0;
    if (limbs_.size() < other.limbs_.size()) limbs_.resize(other.limbs_.size(), 0u);
    for (size_t i = 0; i < limbs_.size(); ++i) {
      const uint64_t sum =
          uint64_t{limbs_[i]} + (i < other.limbs_.size() ? other.limbs_[i] : 0) + carry;
      limbs_[i] = static_cast<uint32_t>(sum);
      carry = sum >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
  }

  // this -= other; other must not be larger.
  void subtract(const BigNumber& other) {
    int64_t borrow = 0;
    for (size_t i = 0; i < limbs_.size(); ++i) {
      int64_t difference =
          int64_t{limbs_[i]} - borrow - (i < other.limbs_.size() ? other.limbs_[i] : 0);
      borrow = difference < 0 ? 1 : 0;
      if (difference < 0) difference += int64_t{1} << 32;
      limbs_[i] = static_cast<uint32_t>(difference);
    }
    trim();
  }

  friend int compare(const BigNumber& a, const BigNumber& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  std::vector<uint32_t> limbs_;
};

uint64_t BitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double DoubleOfBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

constexpr int kMantissaBits = 52;
constexpr int kSmallestExponent = -1074;  // of the last bit of a subnormal
constexpr uint64_t kHiddenBit = uint64_t{1} << kMantissaBits;

// ---------------------------------------------------------------------------
// Reading.

// More digits than the 767 that can decide a rounding between two doubles
// only tell whether anything follows: they are kept as one more digit 1.
constexpr size_t kMaxDigits = 800;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class Rounded { kOk, kTooLarge, kTooSmall };

// The nearest double to numerator / denominator (neither zero), ties to
// even.
Rounded RoundQuotient(BigNumber numerator, BigNumber denominator, double* out) {
  // The quotient scaled by 2^-exponent into [2^52, 2^53), or less for a
  // subnormal.
  int exponent = numerator.bitLength() - denominator.bitLength() - kMantissaBits - 1;
  if (exponent < kSmallestExponent) exponent = kSmallestExponent;
  for (;;) {
    BigNumber scaledNumerator = numerator;
    BigNumber scaledDenominator = denominator;
    if (exponent < 0) scaledNumerator.shiftLeft(-exponent);
    if (exponent > 0) scaledDenominator.shiftLeft(exponent);
    // The quotient has at most 55 bits here: long division bit by bit.
    uint64_t quotient = 0;
    for (int bit = 55; bit >= 0; --bit) {
      BigNumber shifted = scaledDenominator;
      shifted.shiftLeft(bit);
      if (compare(shifted, scaledNumerator) <= 0) {
        scaledNumerator.subtract(shifted);
        quotient |= uint64_t{1} << bit;
      }
    }
    if (quotient >= 2 * kHiddenBit) {
      ++exponent;
      continue;
    }
    if (quotient < kHiddenBit && exponent > kSmallestExponent) {
      --exponent;
      continue;
    }
    // Round by the remainder against half the divisor.
    scaledNumerator.shiftLeft(1);
    const int half = compare(scaledNumerator, scaledDenominator);
    if (half > 0 || (half == 0 && (quotient & 1) != 0)) ++quotient;
    if (quotient == 2 * kHiddenBit) {
      quotient = kHiddenBit;
      ++exponent;
    }
    if (quotient == 0) return Rounded::kTooSmall;
    if (quotient < kHiddenBit) {  // subnormal, exponent is the smallest
      *out = DoubleOfBits(quotient);
      return Rounded::kOk;
    }
    const int64_t biased = exponent + kMantissaBits + 1023;
    if (biased >= 2047) return Rounded::kTooLarge;
    *out = DoubleOfBits((static_cast<uint64_t>(biased) << kMantissaBits) | (quotient - kHiddenBit));
    return Rounded::kOk;
  }
}

// ---------------------------------------------------------------------------
// Printing.

struct Decimal {
  std::string digits;  // no leading or trailing zero
  int exponent = 0;    // of the first digit
};

// The shortest decimal that reads back as the value (positive, finite),
// the nearest when several of that length do, a tie to the even digit:
// the free-format digit generation of Steele and White in the form of
// Burger and Dybvig, in exact integers. The value is r / s; the rounding
// interval reaches mMinus / s below it and mPlus / s above it, its ends
// included when the mantissa is even (a reader rounds a tie to even).
Decimal Shortest(double value) {
  const uint64_t bits = BitsOf(value);
  const int biased = static_cast<int>((bits >> kMantissaBits) & 0x7ff);
  const uint64_t f = (bits & (kHiddenBit - 1)) | (biased != 0 ? kHiddenBit : 0);
  const int e = (biased != 0 ? biased : 1) - 1075;
  const bool inclusive = (f & 1) == 0;
  // At a power of two the gap below is half the gap above.
  const bool narrowBelow = f == kHiddenBit && biased > 1;
  BigNumber r(f), s(1), mPlus(1), mMinus(1);
  if (e >= 0) {
    r.shiftLeft(e + (narrowBelow ? 2 : 1));
    s.shiftLeft(narrowBelow ? 2 : 1);
    mPlus.shiftLeft(e + (narrowBelow ? 1 : 0));
    mMinus.shiftLeft(e);
  } else {
    r.shiftLeft(narrowBelow ? 2 : 1);
    s.shiftLeft(-e + (narrowBelow ? 2 : 1));
    if (narrowBelow) mPlus.shiftLeft(1);
  }
  // k: the power of ten just above the value, estimated, never too high.
  int k = static_cast<int>(std::ceil(std::log10(value) - 1e-10));
  if (k >= 0) {
    s.multiplyByPowerOfTen(k);
  } else {
    r.multiplyByPowerOfTen(-k);
    mPlus.multiplyByPowerOfTen(-k);
    mMinus.multiplyByPowerOfTen(-k);
  }
  auto reachesTop = [&](const BigNumber& rest) {
    BigNumber top = rest;
    top.add(mPlus);
    const int c = compare(top, s);
    return inclusive ? c >= 0 : c > 0;
  };
  if (reachesTop(r)) {
    ++k;
  } else {
    r.multiplyAdd(10, 0);
    mPlus.multiplyAdd(10, 0);
    mMinus.multiplyAdd(10, 0);
  }
  Decimal decimal;
  decimal.exponent = k - 1;
  for (;;) {
    int digit = 0;
    while (compare(r, s) >= 0) {
      r.subtract(s);
      ++digit;
    }
    const int low = compare(r, mMinus);
    const bool nearLow = inclusive ? low <= 0 : low < 0;
    const bool nearHigh = reachesTop(r);
    if (!nearLow && !nearHigh) {
      decimal.digits += static_cast<char>('0' + digit);
      r.multiplyAdd(10, 0);
      mPlus.multiplyAdd(10, 0);
      mMinus.multiplyAdd(10, 0);
      continue;
    }
    if (nearLow && nearHigh) {
      BigNumber twice = r;
      twice.shiftLeft(1);
      const int c = compare(twice, s);
      if (c > 0 || (c == 0 && digit % 2 != 0)) ++digit;
    } else if (nearHigh) {
      ++digit;
    }
    decimal.digits += static_cast<char>('0' + digit);
    return decimal;
  }
}

std::string ScientificText(const Decimal& decimal) {
  std::string text(1, decimal.digits[0]);
  if (decimal.digits.size() > 1) text += "." + decimal.digits.substr(1);
  const int magnitude = std::abs(decimal.exponent);
  text += decimal.exponent < 0 ? "e-" : "e+";
  if (magnitude < 10) text += '0';
  return text + std::to_string(magnitude);
}

// The exact value of an integral double, in decimal.
std::string IntegerText(double value) {
  const uint64_t bits = BitsOf(value);
  const int biased = static_cast<int>((bits >> kMantissaBits) & 0x7ff);
  const uint64_t mantissa = (bits & (kHiddenBit - 1)) | (biased != 0 ? kHiddenBit : 0);
  const int exponent = (biased != 0 ? biased : 1) - 1075;
  BigNumber number(exponent >= 0 ? mantissa : mantissa >> -exponent);
  if (exponent > 0) number.shiftLeft(exponent);
  std::string reversed;
  do {
    uint32_t part = number.divideSmall(1000000000u);
    for (int i = 0; i < 9 && (part != 0 || !number.isZero()); ++i, part /= 10) {
      reversed += static_cast<char>('0' + part % 10);
    }
  } while (!number.isZero());
  if (reversed.empty()) reversed = "0";
  return std::string(reversed.rbegin(), reversed.rend());
}

std::string FixedText(const Decimal& decimal, double value) {
  const int size = static_cast<int>(decimal.digits.size());
  if (decimal.exponent < 0) {
    return "0." + std::string(static_cast<size_t>(-decimal.exponent - 1), '0') + decimal.digits;
  }
  // Every digit before the point is printed, as printf's %f prints them:
  // the value's own integer digits.
  if (decimal.exponent + 1 >= size) return IntegerText(value);
  return decimal.digits.substr(0, static_cast<size_t>(decimal.exponent) + 1) + "." +
         decimal.digits.substr(static_cast<size_t>(decimal.exponent) + 1);
}

std::to_chars_result Put(char* first, char* last, const std::string& text) {
  if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

}  // namespace

std::from_chars_result DoubleFromText(const char* first, const char* last, double& value) {
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  std::string digits;  // significant digits, the first not zero
  int pointShift = 0;  // digits after the point, less those dropped before it
  bool anyDigit = false;
  bool dropped = false;
  auto take = [&](char c, bool afterPoint) {
    anyDigit = true;
    if (afterPoint) ++pointShift;
    if (digits.empty() && c == '0') return;
    if (digits.size() < kMaxDigits) {
      digits += c;
    } else {
      if (c != '0') dropped = true;
      --pointShift;
    }
  };
  for (; p != last && IsDigit(*p); ++p) take(*p, false);
  if (p != last && *p == '.') {
    const char* afterPoint = p + 1;
    if (anyDigit || (afterPoint != last && IsDigit(*afterPoint))) {
      for (p = afterPoint; p != last && IsDigit(*p); ++p) take(*p, true);
    }
  }
  if (!anyDigit) return {first, std::errc::invalid_argument};
  long exponent = 0;
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    const bool negativeExponent = q != last && *q == '-';
    if (q != last && (*q == '-' || *q == '+')) ++q;
    if (q != last && IsDigit(*q)) {
      for (; q != last && IsDigit(*q); ++q) {
        if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
      }
      if (negativeExponent) exponent = -exponent;
      p = q;
    }
  }
  if (digits.empty()) {
    value = negative ? -0.0 : 0.0;
    return {p, std::errc()};
  }
  if (dropped) {
    digits += '1';
    --pointShift;
  }
  // The value is digits x 10^tenPower, its first digit at 10^magnitude.
  const long tenPower = exponent - pointShift;
  const long magnitude = tenPower + static_cast<long>(digits.size()) - 1;
  if (magnitude > 309) return {p, std::errc::result_out_of_range};
  if (magnitude < -325) return {p, std::errc::result_out_of_range};
  // Up to 15 digits and a power of ten up to 10^22 are exact as doubles,
  // and one multiplication or division of exact operands rounds once.
  if (digits.size() <= 15 && tenPower >= -22 && tenPower <= 22) {
    double whole = 0;
    for (char c : digits) whole = whole * 10 + (c - '0');
    double power = 1;
    for (long i = 0; i < (tenPower < 0 ? -tenPower : tenPower); ++i) power *= 10;
    const double magnitudeValue = tenPower < 0 ? whole / power : whole * power;
    value = negative ? -magnitudeValue : magnitudeValue;
    return {p, std::errc()};
  }
  BigNumber numerator;
  for (char c : digits) numerator.multiplyAdd(10, static_cast<uint32_t>(c - '0'));
  BigNumber denominator(1);
  if (tenPower >= 0) {
    numerator.multiplyByPowerOfTen(static_cast<int>(tenPower));
  } else {
    denominator.multiplyByPowerOfTen(static_cast<int>(-tenPower));
  }
  double magnitudeValue = 0;
  if (RoundQuotient(numerator, denominator, &magnitudeValue) != Rounded::kOk) {
    return {p, std::errc::result_out_of_range};
  }
  value = negative ? -magnitudeValue : magnitudeValue;
  return {p, std::errc()};
}

std::to_chars_result DoubleToText(char* first, char* last, double value) {
  const bool negative = std::signbit(value);
  const std::string sign = negative ? "-" : "";
  if (std::isnan(value)) return Put(first, last, sign + "nan");
  if (std::isinf(value)) return Put(first, last, sign + "inf");
  if (value == 0) return Put(first, last, sign + "0");
  const double magnitude = std::fabs(value);
  const Decimal decimal = Shortest(magnitude);
  const std::string fixed = FixedText(decimal, magnitude);
  const std::string scientific = ScientificText(decimal);
  return Put(first, last, sign + (fixed.size() <= scientific.size() ? fixed : scientific));
}

}  // namespace valuetext
