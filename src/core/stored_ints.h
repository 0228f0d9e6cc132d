// Integer arithmetic on stored values: the comparison kinds, percentages and
// the operators that change a value within its range. Values come from
// project and save files and may be anything a 32-bit field holds, so nothing
// here overflows or traps: sums and products are formed in 64 bits and, where
// a stored result depends on a wrap at the value's width, wrapped explicitly.
#pragma once
#include <cstdint>

// v wrapped to a signed value of `bits` bits (8, 16, else 32).
inline int32_t WrapToWidth(int64_t v, int32_t bits) {
  const uint64_t u = static_cast<uint64_t>(v);
  if (bits == 8) return static_cast<int8_t>(static_cast<uint8_t>(u));
  if (bits == 16) return static_cast<int16_t>(static_cast<uint16_t>(u));
  return static_cast<int32_t>(static_cast<uint32_t>(u));
}

// a × b as a 32-bit multiply leaves it: the low 32 bits, signed.
inline int32_t WrapMul32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Comparison kinds: 0 =, 1 !=, 2 >=, 3 <=, 4 >, 5 <, 6 |a| a multiple of b
// (b = 0 holds), 7 |a| not a multiple of b (b = 0 fails); others never hold.
inline bool CompareByKind(int32_t a, int32_t b, int32_t kind) {
  const int64_t magnitude = a < 0 ? -static_cast<int64_t>(a) : a;
  switch (kind) {
    case 0:
      return a == b;
    case 1:
      return a != b;
    case 2:
      return a >= b;
    case 3:
      return a <= b;
    case 4:
      return a > b;
    case 5:
      return a < b;
    case 6:
      return b == 0 || magnitude % b == 0;
    case 7:
      return b != 0 && magnitude % b != 0;
    default:
      return false;
  }
}

// b percent of a: the 32-bit product a × b times 0.01, rounded half away from zero.
inline int32_t PercentOf(int32_t a, int32_t b) {
  const double d = WrapMul32(a, b) * 0.01;
  return static_cast<int32_t>(d >= 0 ? d + 0.5 : d - 0.5);
}

// Operators on a stored value: 0 = x, 1 +, 2 -, 3 x (a product whose sign
// contradicts the operands' takes hi when they have the same sign, lo when
// they differ), 4 / and 5 % (nothing for x = 0), 6 x percent of the value.
// Value, operand and result are taken at `bits` bits; the result is limited
// to lo..hi. False when nothing was stored (x = 0 for / and %, an unknown operator).
inline bool ApplyStoredOperator(int32_t& value, int32_t operand, int32_t op, int32_t lo, int32_t hi,
                                int32_t bits = 32) {
  const int64_t v = WrapToWidth(value, bits);
  const int64_t x = WrapToWidth(operand, bits);
  int64_t r = 0;
  switch (op) {
    case 0:
      r = x;
      break;
    case 1:
      r = WrapToWidth(v + x, bits);
      break;
    case 2:
      r = WrapToWidth(v - x, bits);
      break;
    case 3:
      r = WrapToWidth(v * x, bits);
      if (v != 0 && x != 0) {
        const bool sameSign = (v > 0) == (x > 0);
        if (sameSign && r < 0) r = hi;
        if (!sameSign && r > 0) r = lo;
      }
      break;
    case 4:
      if (x == 0) return false;
      r = WrapToWidth(v / x, bits);
      break;
    case 5:
      if (x == 0) return false;
      r = v % x;
      break;
    case 6:
      r = WrapToWidth(PercentOf(static_cast<int32_t>(v), static_cast<int32_t>(x)), bits);
      break;
    default:
      return false;
  }
  value = static_cast<int32_t>(r < lo ? lo : r > hi ? hi : r);
  return true;
}

// The three widths of stored values.
inline bool OperateStored32(int32_t& value, int32_t operand, int32_t op, int32_t lo, int32_t hi) {
  return ApplyStoredOperator(value, operand, op, lo, hi, 32);
}
inline bool OperateStored16(int16_t& value, int32_t operand, int32_t op, int32_t lo, int32_t hi) {
  int32_t v = value;
  if (!ApplyStoredOperator(v, operand, op, lo, hi, 16)) return false;
  value = static_cast<int16_t>(v);
  return true;
}
inline bool OperateStored8(int8_t& value, int32_t operand, int32_t op, int32_t lo, int32_t hi) {
  int32_t v = value;
  if (!ApplyStoredOperator(v, operand, op, lo, hi, 8)) return false;
  value = static_cast<int8_t>(v);
  return true;
}
