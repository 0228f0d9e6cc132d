/*
 * Evaluates small text expressions against a cCodeEnv, which supplies values, random numbers,
 * writes and error messages. Evaluate first replaces parenthesised groups and function calls by
 * their decimal results within the text; EvaluateFlat then splits the remaining text at blanks,
 * MakeToken turns each word into a token, and Reduce folds the tokens one precedence level at a
 * time. Assignments write through the environment during the last level. Failures set g_bCodeError
 * and mostly return 0, but writes already made stay.
 */
#include "flows/code/code_eval.h"

#include <cstdint>
#include <limits>

const std::vector<std::string> g_CodeFunctions = {"rand", ""};
// The position in this table is the operator number: it indexes g_CodePrecedence and selects the
// case in Reduce, so the three must change together.
const std::vector<std::string> g_CodeOperators = {"=", "+", "-", "*", "/", "%", ""};
// Lower levels bind tighter: * / % at 0, + and - at 1, = at 2.
const std::vector<int32_t> g_CodePrecedence = {2, 1, 1, 0, 0, 0};
const std::vector<std::string> g_CodeObjects = {"my", "tg", "pl", "sys", ""};
const std::vector<std::string> g_CodeVariableKinds = {"C", "S", ""};
const std::vector<std::string> g_CodeCharaStatuses = {
    "v1",  "v2", "v3",   "v4",    "v5",    "v6",  "v7",  "v8",   "hp",   "sp",    "mhp", "msp",
    "cid", "z",  "mark", "sight", "power", "imp", "def", "impd", "stop", "getsc", ""};
const std::vector<std::string> g_CodeSystemStatuses = {"time", "scrlx", "scrly", "score", "life", ""};

// The evaluator only ever sets this flag, so a 1 from an earlier text on the same thread remains
// until a caller clears it.
thread_local int32_t g_bCodeError = 0;

namespace {

constexpr char kBlank = ' ';

// Index of `word` in a table ending with "", or -1 (the terminator never matches).
int32_t FindIn(const std::vector<std::string>& table, const std::string& word) {
  for (size_t i = 0; i + 1 < table.size(); ++i)
    if (table[i] == word) return static_cast<int32_t>(i);
  return -1;
}

// Goes through unsigned so that the value wraps: 2147483647 + 1 becomes -2147483648.
int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// The text up to its first zero byte.
std::string UpToNul(const std::string& text) {
  const size_t nul = text.find('\0');
  return nul == std::string::npos ? text : text.substr(0, nul);
}

class cEvaluator {
 public:
  explicit cEvaluator(cCodeEnv& env) : env_(env) {}

  int32_t Evaluate(const std::string& text, int32_t depth);
  int32_t EvaluateFlat(const std::string& text);

 private:
  int32_t Fail() {
    g_bCodeError = 1;
    return 0;
  }
  int32_t FailWithBox(const std::string& text) {
    env_.ErrorBox(text);
    return Fail();
  }
  bool MakeToken(const std::string& word, int32_t object, std::vector<cCodeToken>& tokens, int32_t& result);
  bool Reduce(std::vector<cCodeToken>& tokens, int32_t level, const std::string& text, int32_t& result);

  cCodeEnv& env_;
};

// Rewrites its working copy w until no group or call it recognises is left: "2 * (1 + 3)" becomes
// "2 * 4". Results travel as text, so a group yields a plain number and loses any link to the
// variable it came from.
int32_t cEvaluator::Evaluate(const std::string& text, int32_t depth) {
  std::string w = UpToNul(text);
  // A text this long or nested this deep was never meant to run every tick;
  // refusing it keeps the game thread and its stack within bounds.
  if (depth > kMaxCodeDepth) {
    env_.Log("code: groups nested too deeply; the text is not evaluated");
    return Fail();
  }
  if (w.size() > kMaxCodeLength) {
    env_.Log("code: text too long; it is not evaluated");
    return Fail();
  }
  size_t wordStart = 0;
  size_t pos = 0;
  while (pos <= w.size()) {
    const char ch = pos < w.size() ? w[pos] : '\0';
    if (ch == kBlank) {
      wordStart = pos + 1;
      ++pos;
      continue;
    }
    if (ch != '(') {
      ++pos;
      continue;
    }
    // d counts the parentheses opened since pos, so the partner is the first ")" met at d = 0, not
    // that of an inner group.
    size_t partner = std::string::npos;
    for (size_t j = pos + 1, d = 0; j < w.size(); ++j) {
      if (w[j] == '(') ++d;
      if (w[j] != ')') continue;
      if (d == 0) {
        partner = j;
        break;
      }
      --d;
    }
    if (partner == std::string::npos) return FailWithBox("\")\"が見つかりません！");

    if (pos == wordStart) {
      const int32_t v = Evaluate(w.substr(pos + 1, partner - pos - 1), depth + 1);
      // A negative result is still one word: "(1 - 3) * 2" becomes "-2 * 2", and "-2" is not taken
      // as an operator because operators match whole words only.
      w = w.substr(0, wordStart) + std::to_string(v) + w.substr(partner + 1);
      pos = wordStart;
      continue;
    }

    // The word before the parenthesis may name a function; parentheses met
    // on the way are passed over and the name grows on.
    std::string name;
    size_t call = std::string::npos;
    int32_t function = -1;
    for (size_t j = wordStart; j < w.size(); ++j) {
      if (w[j] == ')') break;
      if (w[j] == '(') {
        function = FindIn(g_CodeFunctions, name);
        if (function >= 0) {
          call = j;
          break;
        }
        continue;
      }
      name += w[j];
    }
    if (call == std::string::npos) {
      ++pos;
      continue;
    }

    std::vector<int32_t> args;
    std::string arg;
    size_t end = std::string::npos;
    for (size_t j = call + 1, d = 0; j < w.size(); ++j) {
      const char c = w[j];
      // Only commas outside inner parentheses separate arguments, so "rand(1,(2 + 3))" has two.
      // Empty pieces are dropped and not counted.
      if (d == 0 && (c == ',' || c == ')')) {
        if (!arg.empty()) args.push_back(Evaluate(arg, depth + 1));
        arg.clear();
        if (c == ')') {
          end = j;
          break;
        }
        continue;
      }
      if (c == '(') ++d;
      if (c == ')') --d;
      arg += c;
    }
    if (end == std::string::npos) return FailWithBox("関数 " + name + " で\")\"が見つかりません！");
    // The arguments have been evaluated by now, so assignments inside them have taken effect even
    // when the count is refused.
    if (args.size() != 2) return FailWithBox("関数 " + name + " の引数が不正です！");
    // Random gets its bounds in ascending order: rand(6,1) asks for 1 to 6.
    const int32_t lo = args[0] < args[1] ? args[0] : args[1];
    const int32_t hi = args[0] < args[1] ? args[1] : args[0];
    const int32_t v = env_.Random(lo, hi);
    w = w.substr(0, wordStart) + std::to_string(v) + w.substr(end + 1);
    pos = wordStart;
  }
  return EvaluateFlat(w);
}

// Appends the token for one non-empty word. For an operand, result takes its value, which is how a
// text of a single word returns something without any operator being reduced.
bool cEvaluator::MakeToken(const std::string& word, int32_t object, std::vector<cCodeToken>& tokens,
                           int32_t& result) {
  const int32_t op = FindIn(g_CodeOperators, word);
  if (op >= 0) {
    cCodeToken t(kCodeOperator, 0);
    t.m_nOperator = op;
    tokens.push_back(t);
    return true;
  }
  int32_t owner = -1;
  // The owner is resolved for every operand, so a failure here rejects even a plain number. A
  // negative owner with success matters only to character statuses, tested below.
  if (!env_.ResolveOwner(object, owner)) return Fail(), false;

  cCodeToken t;
  // Tested before the status tables, so any word starting with a capital C or S is a variable;
  // "S12" gives owner 1 and index 12.
  if (word[0] == 'C' || word[0] == 'S') {
    t.m_nKind = kCodeVariable;
    t.m_nOwner = word[0] == 'C' ? 0 : 1;
    t.m_nIndex = CodeWordToInt(word.substr(1));
    env_.ResolveVariable(t);
  } else if (const int32_t status = FindIn(g_CodeCharaStatuses, word); status >= 0) {
    if (owner < 0) {
      env_.DebugErrorBox("ステータスの識別エラー（未定義？）");
      return Fail(), false;
    }
    t.m_nKind = kCodeCharaStatus;
    t.m_nIndex = status;
    t.m_nOwner = owner;
    env_.ResolveCharaStatus(t);
  } else if (const int32_t sys = FindIn(g_CodeSystemStatuses, word); sys >= 0) {
    t.m_nKind = kCodeSystemStatus;
    t.m_nIndex = sys;
    env_.ResolveSystemStatus(t);
  } else {
    // Any other word is read as a number, and one without leading digits becomes 0 without an
    // error.
    t = cCodeToken(kCodeValue, CodeWordToInt(word));
  }
  result = t.m_nValue;
  tokens.push_back(t);
  return true;
}

// One level, left to right: each operator of the level takes the tokens
// beside it, whatever they are, and becomes their value.
bool cEvaluator::Reduce(std::vector<cCodeToken>& tokens, int32_t level, const std::string& text,
                        int32_t& result) {
  // out holds the part already reduced, and its last token is the next left operand. This makes a
  // level left-associative: "2 - 3 - 4" goes through -1 to -5.
  std::vector<cCodeToken> out;
  out.reserve(tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    const cCodeToken& t = tokens[i];
    if (t.m_nKind != kCodeOperator || g_CodePrecedence[static_cast<size_t>(t.m_nOperator)] != level) {
      out.push_back(t);
      continue;
    }
    // The length the token list has at this moment, with earlier reductions applied. For "3 +"
    // BadIndex receives index 2 and count 2.
    const int32_t count = static_cast<int32_t>(out.size() + tokens.size() - i);
    if (out.empty()) {
      env_.BadIndex(-1, count);
      return Fail(), false;
    }
    if (i + 1 >= tokens.size()) {
      env_.BadIndex(static_cast<int32_t>(out.size()) + 1, count);
      return Fail(), false;
    }
    const cCodeToken left = out.back();
    const cCodeToken& right = tokens[++i];
    const int64_t l = left.m_nValue;
    const int64_t r = right.m_nValue;
    int32_t v = 0;
    switch (t.m_nOperator) {
      case 0:
        v = right.m_nValue;
        // The left side's limits apply before the write, so the value stored and the value
        // returned are the same.
        ClampInPlace(v, left.m_nMin, left.m_nMax);
        if (left.HasStorage()) {
          env_.Write(left, v);
        } else {
          // Nothing to write to ("C1 = C2 = 3", or two lines taken as one):
          // the command fails, and the value stands in for the assignment.
          env_.Log("code: an assignment to something that is not a variable or a status");
          g_bCodeError = 1;
        }
        break;
      case 1:
        v = Wrap32(l + r);
        break;
      case 2:
        v = Wrap32(l - r);
        break;
      case 3:
        v = Wrap32(l * r);
        break;
      case 4:
      case 5:
        // Division runs at level 0, before any assignment of this flat text, so a zero divisor
        // leaves its targets unwritten.
        if (r == 0) {
          env_.ErrorBox("0除算が行われました！(" + text + ")");
          return Fail(), false;
        }
        // In 64 bits the lowest int divided by -1 does not trap.
        v = t.m_nOperator == 4 ? Wrap32(l / r) : Wrap32(l % r);
        break;
      default:
        env_.DebugErrorBox("演算子のエラー（未定義？）");
        return Fail(), false;
    }
    // The result is a plain value without storage, so a later "=" cannot write through it.
    out.back() = cCodeToken(kCodeValue, v);
    result = v;
  }
  tokens.swap(out);
  return true;
}

int32_t cEvaluator::EvaluateFlat(const std::string& input) {
  const std::string text = UpToNul(input);
  std::vector<cCodeToken> tokens;
  int32_t result = 0;
  std::string word;
  bool pending = false;
  bool fresh = false;
  int32_t object = kCodeObjectMy;
  // Runs one step past the end, where the zero acts as a closing blank and completes the last
  // word.
  for (size_t t = 0; t <= text.size(); ++t) {
    const char ch = t < text.size() ? text[t] : '\0';
    if (ch == kBlank || ch == '\0') {
      if (!pending) continue;
      pending = false;
      if (!MakeToken(word, object, tokens, result)) return 0;
      word.clear();
      // An object prefix holds for one word only: in "tg.hp + sp" the sp belongs to my again.
      object = kCodeObjectMy;
      fresh = true;
    } else if (ch == '.') {
      const int32_t found = FindIn(g_CodeObjects, word);
      if (found >= 0) {
        // The prefix is remembered and the word starts anew after the dot; with several prefixes
        // the last known one counts.
        object = found;
      } else if (!fresh) {
        env_.ErrorBox("オブジェクト \"" + word + ".\" が認識できません！");
        return Fail();
      }
      word.clear();
      pending = false;
      fresh = false;
    } else {
      word += ch;
      pending = true;
    }
  }
  // For "C1 = 2 + 3 * 4" the levels give 12, then 14, then the assignment to C1.
  for (int32_t level = 0; level <= 2; ++level)
    if (!Reduce(tokens, level, text, result)) return 0;
  return result;
}

}  // namespace

int32_t EvaluateCode(const std::string& text, cCodeEnv& env) { return cEvaluator(env).Evaluate(text, 0); }

// Skips the group and call pass, so a parenthesis is just another character of its word here.
int32_t EvaluateFlatCode(const std::string& text, cCodeEnv& env) {
  return cEvaluator(env).EvaluateFlat(text);
}

int32_t ClampInPlace(int32_t& v, int32_t lo, int32_t hi) {
  // The upper limit is applied last and wins if lo exceeds hi.
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return v;
}

int32_t CodeWordToInt(const std::string& word) {
  size_t i = 0;
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < word.size() && space(word[i])) ++i;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  int64_t v = 0;
  // One more than the largest int, so that "-2147483648" can be read exactly; without the minus
  // sign the same digits give 2147483647.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    v = v * 10 + (word[i] - '0');
    if (v > kLimit) v = kLimit;  // saturated: more digits change nothing
  }
  if (negative) return static_cast<int32_t>(-v);
  return v >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(v);
}
