#pragma once
// CCompute: the expression evaluator over a variable store. An expression has
// integer literals, string literals between quote characters, variables
// (missing ones are created as 0), parentheses, the operators * / % + -, the
// comparisons < > <= >= == != and the logical && ||. Integer arithmetic is
// signed 32-bit and wraps; an invalid expression gives no value. Every value
// made during an evaluation is a temporary owned by the evaluator and reused
// by later evaluations, so evaluating a condition allocates nothing once the
// pools have grown. The evaluator knows nothing of scopes or frames: names are
// looked up and created through the store's own (virtual) operations.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "variables/variables.h"

namespace velmora {

class CCompute : public CVariables {
 public:
  // Parentheses (sub-expressions and computed parts of names) nest at most
  // this deep; a deeper text is an invalid expression.
  static constexpr int kMaxNestingDepth = 128;

  CCompute();

  // Parses and computes one expression. The result is the variable's own cell
  // when the expression is a single variable reference, else a temporary of
  // this evaluator; null when the expression is invalid. The pointer stays
  // valid until the next evaluation on this object.
  CVariant* Evaluate(std::string_view text);
  // Evaluate, then the result's text (empty when invalid); frees the
  // temporaries before it returns.
  std::string EvaluateToText(std::string_view text);
  // A tag parameter value as the engine prepares it: n leading "$" are
  // stripped and the rest is replaced n times by EvaluateToText of itself.
  // A value without "$" comes back unchanged.
  std::string PrepareParameter(std::string_view value);

  void AddQuoteCharacter(uint8_t quote);
  void SetQuoteCharacters(const std::set<uint8_t>& quotes);
  const std::set<uint8_t>& GetQuoteCharacters() const { return m_quotes; }
  bool IsQuoteCharacter(uint8_t byte) const { return m_is_quote[byte]; }

  // Multi-byte scheme of expression text (encoding.h codes: 0 Shift_JIS,
  // 1 EUC-JP, 2 UTF-8); trail bytes are never read as quotes, escapes or
  // operators. Starts as the default name encoding.
  void SetCharacterSet(int32_t character_set) { m_character_set = character_set; }
  int32_t GetCharacterSet() const { return m_character_set; }

 private:
  enum class EOperator : uint8_t {
    kNone,
    kMultiply,
    kDivide,
    kRemainder,
    kAdd,
    kSubtract,
    kLess,
    kGreater,
    kLessEqual,
    kGreaterEqual,
    kEqual,
    kNotEqual,
    kAnd,
    kOr,
  };
  // A value (a variable's cell or a temporary) or an operator.
  struct CToken {
    CVariant* value;  // null for an operator
    EOperator op;
  };

  // Each returns false when the expression turns out invalid; evaluation then
  // stops at once.
  bool ParseExpression(int depth, CVariant*& result);
  bool ReadNumber(std::size_t base);
  bool ReadQuoted();
  bool ReadName(int depth, CVariant*& result);
  EOperator MatchOperator(std::size_t pos, std::size_t& length) const;
  bool Reduce(std::size_t base, CVariant*& result);
  bool ReduceTop();
  CVariant* Apply(EOperator op, const CVariant& left, const CVariant& right);
  CVariant* NewTemporary();
  void ReleaseTemporaries();
  std::size_t CharacterLengthAt(std::size_t pos) const;

  std::set<uint8_t> m_quotes;
  bool m_is_quote[256] = {};
  int32_t m_character_set;

  // The evaluation in progress.
  std::string_view m_text;
  std::size_t m_pos = 0;

  // Pools kept across evaluations so that a warm evaluator allocates nothing.
  std::deque<CVariant> m_temporaries;  // a deque keeps cells in place as it grows
  std::size_t m_temporaries_used = 0;
  std::vector<CToken> m_tokens;             // tokens of every open (sub-)expression
  std::vector<CVariant*> m_value_stack;     // used while reducing one expression
  std::vector<EOperator> m_operator_stack;  // likewise
  std::deque<std::string> m_name_buffers;   // computed names, one per nesting depth
  std::string m_scratch;                    // literal text and concatenations
};

}  // namespace velmora
