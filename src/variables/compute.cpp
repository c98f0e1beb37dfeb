#include "variables/compute.h"

#include <algorithm>
#include <limits>

#include "storage/encoding.h"

namespace velmora {
namespace {

// Pools grow with the largest expression seen; beyond these sizes they are
// trimmed after the evaluation so that one huge text does not pin memory.
constexpr std::size_t kKeptTemporaries = 1024;
constexpr std::size_t kKeptTokens = 4096;
constexpr std::size_t kKeptTextBytes = 64 * 1024;

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Wrapping 32-bit arithmetic: computed on unsigned values, whose overflow is
// defined, and narrowed back.
int32_t Wrap(uint32_t bits) { return static_cast<int32_t>(bits); }
int32_t WrapAdd(int32_t a, int32_t b) {
  return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSubtract(int32_t a, int32_t b) {
  return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t WrapMultiply(int32_t a, int32_t b) {
  return Wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}  // namespace

CCompute::CCompute() : m_character_set(GetDefaultNameEncoding()) {}

void CCompute::AddQuoteCharacter(uint8_t quote) {
  m_quotes.insert(quote);
  m_is_quote[quote] = true;
}

void CCompute::SetQuoteCharacters(const std::set<uint8_t>& quotes) {
  m_quotes = quotes;
  for (bool& flag : m_is_quote) flag = false;
  for (const uint8_t quote : m_quotes) m_is_quote[quote] = true;
}

CVariant* CCompute::Evaluate(std::string_view text) {
  ReleaseTemporaries();
  m_tokens.clear();
  m_text = text;
  m_pos = 0;
  CVariant* result = nullptr;
  const bool valid = ParseExpression(0, result);
  m_text = {};
  return valid ? result : nullptr;
}

std::string CCompute::EvaluateToText(std::string_view text) {
  const CVariant* result = Evaluate(text);
  std::string answer = result ? result->GetString() : std::string();
  ReleaseTemporaries();
  return answer;
}

std::string CCompute::PrepareParameter(std::string_view value) {
  const std::size_t count = value.find_first_not_of('$');
  if (count == 0) return std::string(value);
  std::string text(count == std::string_view::npos ? std::string_view() : value.substr(count));
  const std::size_t rounds = count == std::string_view::npos ? value.size() : count;
  for (std::size_t i = 0; i < rounds; ++i) text = EvaluateToText(text);
  return text;
}

bool CCompute::ParseExpression(int depth, CVariant*& result) {
  const std::size_t base = m_tokens.size();
  while (m_pos < m_text.size()) {
    const auto c = static_cast<unsigned char>(m_text[m_pos]);
    if (IsBlank(c)) {
      ++m_pos;
      continue;
    }
    if (c == ')') {
      // Ends this (sub-)expression; at the top level the rest is ignored.
      ++m_pos;
      break;
    }
    const bool after_value = m_tokens.size() > base && m_tokens.back().value != nullptr;
    if (c >= '0' && c <= '9') {
      if (!ReadNumber(base)) return false;
      continue;
    }
    if (m_is_quote[c]) {
      if (after_value || !ReadQuoted()) return false;
      continue;
    }
    std::size_t length = 0;
    const EOperator op = MatchOperator(m_pos, length);
    if (op != EOperator::kNone) {
      m_tokens.push_back({nullptr, op});
      m_pos += length;
      continue;
    }
    // Two values side by side: "(" or a name directly after a value.
    if (after_value) return false;
    CVariant* value = nullptr;
    if (c == '(') {
      ++m_pos;
      if (depth >= kMaxNestingDepth || !ParseExpression(depth + 1, value)) return false;
    } else if (!ReadName(depth, value)) {
      return false;
    }
    m_tokens.push_back({value, EOperator::kNone});
  }
  return Reduce(base, result);
}

bool CCompute::ReadNumber(std::size_t base) {
  // The magnitude saturates just above the 32-bit range; the sign is applied
  // before clamping so that -2147483648 is exact.
  constexpr uint64_t kSaturated = uint64_t{1} << 32;
  uint64_t magnitude = 0;
  const bool hex = m_text[m_pos] == '0' && m_pos + 1 < m_text.size() &&
                   (m_text[m_pos + 1] == 'x' || m_text[m_pos + 1] == 'X');
  if (hex) {
    m_pos += 2;
    for (int digit = 0; m_pos < m_text.size() &&
                        (digit = HexValue(static_cast<unsigned char>(m_text[m_pos]))) >= 0;
         ++m_pos) {
      magnitude = std::min(magnitude * 16 + static_cast<unsigned>(digit), kSaturated);
    }
  } else {
    for (; m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9'; ++m_pos) {
      magnitude = std::min(magnitude * 10 + static_cast<unsigned>(m_text[m_pos] - '0'), kSaturated);
    }
  }

  // An operator standing first, or after another operator, is this literal's
  // sign: "-" negates, "+" is dropped, anything else is invalid.
  bool negative = false;
  const std::size_t count = m_tokens.size() - base;
  if (count > 0) {
    const CToken last = m_tokens.back();
    if (last.value != nullptr) return false;  // a literal directly after a value
    if (count == 1 || m_tokens[m_tokens.size() - 2].value == nullptr) {
      if (last.op == EOperator::kSubtract) {
        negative = true;
      } else if (last.op != EOperator::kAdd) {
        return false;
      }
      m_tokens.pop_back();
    }
  }
  const int64_t signed_value =
      negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  const int64_t clamped = std::clamp<int64_t>(signed_value, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max());
  CVariant* literal = NewTemporary();
  literal->SetInt(static_cast<int32_t>(clamped));
  m_tokens.push_back({literal, EOperator::kNone});
  return true;
}

bool CCompute::ReadQuoted() {
  ++m_pos;  // the opening quote
  m_scratch.clear();
  while (m_pos < m_text.size()) {
    const auto c = static_cast<unsigned char>(m_text[m_pos]);
    if (m_is_quote[c]) {
      ++m_pos;
      CVariant* literal = NewTemporary();
      literal->SetString(m_scratch);
      m_tokens.push_back({literal, EOperator::kNone});
      return true;
    }
    if (c == '\\') {
      // The backslash is dropped; the byte after it is taken as it is.
      ++m_pos;
      if (m_pos < m_text.size()) m_scratch.push_back(m_text[m_pos++]);
      continue;
    }
    const std::size_t length = CharacterLengthAt(m_pos);
    m_scratch.append(m_text.substr(m_pos, length));
    m_pos += length;
  }
  // No closing quote before the end: the literal is dropped.
  return true;
}

bool CCompute::ReadName(int depth, CVariant*& result) {
  const std::size_t start = m_pos;
  std::string* computed = nullptr;  // set once the name has a "(...)" part
  while (m_pos < m_text.size()) {
    const auto c = static_cast<unsigned char>(m_text[m_pos]);
    if (IsBlank(c) || c == ')') break;
    if (m_is_quote[c]) return false;
    if (c == '(') {
      if (computed == nullptr) {
        // One buffer per depth: a computed part may itself hold computed names.
        while (m_name_buffers.size() <= static_cast<std::size_t>(depth)) {
          m_name_buffers.emplace_back();
        }
        computed = &m_name_buffers[static_cast<std::size_t>(depth)];
        computed->assign(m_text.substr(start, m_pos - start));
      }
      ++m_pos;
      CVariant* part = nullptr;
      if (depth >= kMaxNestingDepth || !ParseExpression(depth + 1, part)) return false;
      computed->append(part->GetString());
      continue;
    }
    std::size_t op_length = 0;
    if (MatchOperator(m_pos, op_length) != EOperator::kNone) break;
    const std::size_t length = CharacterLengthAt(m_pos);
    if (computed != nullptr) computed->append(m_text.substr(m_pos, length));
    m_pos += length;
  }
  const std::string_view name =
      computed != nullptr ? std::string_view(*computed) : m_text.substr(start, m_pos - start);
  result = Find(name);
  if (result == nullptr) {
    // A missing variable is created with 0 and then used.
    SetInt(name, 0);
    result = Find(name);
  }
  return result != nullptr;
}

CCompute::EOperator CCompute::MatchOperator(std::size_t pos, std::size_t& length) const {
  const char c = m_text[pos];
  const char next = pos + 1 < m_text.size() ? m_text[pos + 1] : '\0';
  length = 2;
  if (c == '=' && next == '=') return EOperator::kEqual;
  if (c == '!' && next == '=') return EOperator::kNotEqual;
  if (c == '<' && next == '=') return EOperator::kLessEqual;
  if (c == '>' && next == '=') return EOperator::kGreaterEqual;
  if (c == '&' && next == '&') return EOperator::kAnd;
  if (c == '|' && next == '|') return EOperator::kOr;
  // "+=", "*&" and the like are no operators: they read as name bytes.
  if (next == '=' || next == '&' || next == '|') return EOperator::kNone;
  length = 1;
  switch (c) {
    case '*':
      return EOperator::kMultiply;
    case '/':
      return EOperator::kDivide;
    case '%':
      return EOperator::kRemainder;
    case '+':
      return EOperator::kAdd;
    case '-':
      return EOperator::kSubtract;
    case '<':
      return EOperator::kLess;
    case '>':
      return EOperator::kGreater;
    default:
      return EOperator::kNone;
  }
}

namespace {

// 1 binds tightest; every level is left-associative.
int Level(uint8_t op) {
  static constexpr int kLevels[] = {0, 1, 1, 1, 2, 2, 3, 3, 3, 3, 4, 4, 5, 6};
  return kLevels[op];
}

}  // namespace

bool CCompute::Reduce(std::size_t base, CVariant*& result) {
  // A valid token list alternates value, operator, value, ..., value; any
  // other shape leaves an operator without an operand.
  const std::size_t count = m_tokens.size() - base;
  if (count % 2 == 0) return false;  // also the empty expression
  for (std::size_t i = 0; i < count; ++i) {
    if ((m_tokens[base + i].value != nullptr) != (i % 2 == 0)) return false;
  }
  // Operator precedence with two short stacks: an operator first applies the
  // pending ones that bind at least as tightly. This computes the same tree as
  // applying the levels one after another from left to right.
  m_value_stack.clear();
  m_operator_stack.clear();
  m_value_stack.push_back(m_tokens[base].value);
  for (std::size_t i = base + 1; i < m_tokens.size(); i += 2) {
    const EOperator op = m_tokens[i].op;
    while (!m_operator_stack.empty() && Level(static_cast<uint8_t>(m_operator_stack.back())) <=
                                            Level(static_cast<uint8_t>(op))) {
      if (!ReduceTop()) return false;
    }
    m_operator_stack.push_back(op);
    m_value_stack.push_back(m_tokens[i + 1].value);
  }
  while (!m_operator_stack.empty()) {
    if (!ReduceTop()) return false;
  }
  result = m_value_stack.back();
  m_tokens.resize(base);
  return true;
}

bool CCompute::ReduceTop() {
  const CVariant* right = m_value_stack.back();
  m_value_stack.pop_back();
  const CVariant* left = m_value_stack.back();
  m_value_stack.pop_back();
  const EOperator op = m_operator_stack.back();
  m_operator_stack.pop_back();
  CVariant* value = Apply(op, *left, *right);
  if (value == nullptr) return false;
  m_value_stack.push_back(value);
  return true;
}

CVariant* CCompute::Apply(EOperator op, const CVariant& left, const CVariant& right) {
  int32_t number = 0;
  switch (op) {
    case EOperator::kMultiply:
      number = WrapMultiply(left.GetInt(), right.GetInt());
      break;
    case EOperator::kDivide:
    case EOperator::kRemainder: {
      const int32_t a = left.GetInt();
      const int32_t b = right.GetInt();
      if (b == 0) return nullptr;  // division by zero makes the expression invalid
      if (b == -1) {
        // The one quotient that overflows (-2147483648 / -1) wraps.
        number = op == EOperator::kDivide ? WrapSubtract(0, a) : 0;
      } else {
        number = op == EOperator::kDivide ? a / b : a % b;
      }
      break;
    }
    case EOperator::kAdd:
      if (!left.IsNumber() || !right.IsNumber()) {
        m_scratch.assign(left.GetString());
        m_scratch.append(right.GetString());
        CVariant* text = NewTemporary();
        text->SetString(m_scratch);
        return text;
      }
      number = WrapAdd(left.GetInt(), right.GetInt());
      break;
    case EOperator::kSubtract:
      number = WrapSubtract(left.GetInt(), right.GetInt());
      break;
    case EOperator::kLess:
      number = left.GetInt() < right.GetInt();
      break;
    case EOperator::kGreater:
      number = left.GetInt() > right.GetInt();
      break;
    case EOperator::kLessEqual:
      number = left.GetInt() <= right.GetInt();
      break;
    case EOperator::kGreaterEqual:
      number = left.GetInt() >= right.GetInt();
      break;
    case EOperator::kEqual:
    case EOperator::kNotEqual: {
      // The kind decides: numbers compare as numbers, anything with a text
      // operand compares the texts byte for byte.
      const bool equal = (!left.IsString() && !right.IsString())
                             ? left.GetInt() == right.GetInt()
                             : left.GetString() == right.GetString();
      number = equal == (op == EOperator::kEqual);
      break;
    }
    case EOperator::kAnd:
      number = left.GetInt() != 0 && right.GetInt() != 0;
      break;
    case EOperator::kOr:
      number = left.GetInt() != 0 || right.GetInt() != 0;
      break;
    case EOperator::kNone:
      return nullptr;
  }
  CVariant* value = NewTemporary();
  value->SetInt(number);
  return value;
}

CVariant* CCompute::NewTemporary() {
  if (m_temporaries_used == m_temporaries.size()) m_temporaries.emplace_back();
  return &m_temporaries[m_temporaries_used++];
}

void CCompute::ReleaseTemporaries() {
  m_temporaries_used = 0;
  if (m_temporaries.size() > kKeptTemporaries) m_temporaries.resize(kKeptTemporaries);
  if (m_tokens.capacity() > kKeptTokens) std::vector<CToken>().swap(m_tokens);
  if (m_scratch.capacity() > kKeptTextBytes) std::string().swap(m_scratch);
  for (std::string& buffer : m_name_buffers) {
    if (buffer.capacity() > kKeptTextBytes) std::string().swap(buffer);
  }
}

std::size_t CCompute::CharacterLengthAt(std::size_t pos) const {
  const auto length = static_cast<std::size_t>(
      CharacterLength(m_character_set, static_cast<unsigned char>(m_text[pos])));
  return std::max<std::size_t>(1, std::min(length, m_text.size() - pos));
}

}  // namespace velmora
