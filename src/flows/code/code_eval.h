// The code language of the "コードの実行" command: integer arithmetic on
// variables and statuses with assignment, parentheses and rand. Evaluation is
// textual: EvaluateCode replaces every parenthesised group and every call by
// its value written in decimal, then EvaluateFlatCode splits what is left at
// blanks into tokens and reduces them by three levels of precedence. Texts
// come from project files: nothing here traps, overflows, recurses without
// bound or writes through a token that names nothing.
//
// The evaluator knows no play objects: what a name stands for, how a value is
// written and what follows from it is the environment's (cCodeEnv).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The language's tables, each ending with an empty string.
extern const std::vector<std::string> g_CodeFunctions;
extern const std::vector<std::string> g_CodeOperators;
extern const std::vector<int32_t> g_CodePrecedence;
extern const std::vector<std::string> g_CodeObjects;
extern const std::vector<std::string> g_CodeVariableKinds;
extern const std::vector<std::string> g_CodeCharaStatuses;
extern const std::vector<std::string> g_CodeSystemStatuses;

// Token kinds.
constexpr int32_t kCodeValue = 0;
constexpr int32_t kCodeVariable = 1;
constexpr int32_t kCodeCharaStatus = 2;
constexpr int32_t kCodeSystemStatus = 3;
constexpr int32_t kCodeOperator = 4;

// Objects a name may be prefixed with: the running character, its target,
// the first hero, no character.
constexpr int32_t kCodeObjectMy = 0;
constexpr int32_t kCodeObjectTarget = 1;
constexpr int32_t kCodeObjectHero = 2;
constexpr int32_t kCodeObjectSystem = 3;

// Longest text and deepest nesting of groups and call arguments evaluated;
// more is an error.
constexpr size_t kMaxCodeLength = 8192;
constexpr int32_t kMaxCodeDepth = 256;

constexpr int32_t kCodeValueMax = 999999;

class cCodeToken {
 public:
  cCodeToken() = default;
  cCodeToken(int32_t kind, int32_t value) : m_nKind(kind), m_nValue(value) {}

  int32_t m_nKind = kCodeValue;
  int32_t m_nValue = 0;  // read when the token was made
  // Where an assignment writes: the variable kind (0 C, 1 S) and number, or
  // the status index with its owner (an object index the environment resolved).
  int32_t m_nIndex = 0;
  int32_t m_nOwner = -1;
  int32_t m_nWidth = 4;  // bytes
  int32_t m_nOperator = 0;
  int32_t m_nMin = -kCodeValueMax;
  int32_t m_nMax = kCodeValueMax;

  bool HasStorage() const {
    return m_nKind == kCodeVariable || m_nKind == kCodeCharaStatus || m_nKind == kCodeSystemStatus;
  }
};

// What the evaluator asks of the game. Resolve calls fill in value, width
// and range of a token whose kind and index are set.
class cCodeEnv {
 public:
  virtual ~cCodeEnv() = default;
  // The owner an object prefix names (the owner field of its status tokens);
  // false stops the evaluation without a message (a target that is missing).
  // An owner of -1 is no character.
  virtual bool ResolveOwner(int32_t object, int32_t& owner) = 0;
  // Variable kind 0 (common) or 1 (stage) number n; a bad number is reported
  // by the environment and stands for variable 0.
  virtual void ResolveVariable(cCodeToken& token) = 0;
  virtual void ResolveCharaStatus(cCodeToken& token) = 0;
  virtual void ResolveSystemStatus(cCodeToken& token) = 0;
  // Writes an assigned value (already within the token's range) and does what follows from it.
  virtual void Write(const cCodeToken& token, int32_t value) = 0;
  // An integer from lo to hi on the game's own generator.
  virtual int32_t Random(int32_t lo, int32_t hi) = 0;
  virtual void ErrorBox(const std::string& text) = 0;
  // Shown only while the debug log is on.
  virtual void DebugErrorBox(const std::string& text) = 0;
  // A position outside the token list: logged, and the program asked to close.
  virtual void BadIndex(int32_t index, int32_t count) = 0;
  // A line for the log (faults the user cannot see otherwise).
  virtual void Log(const std::string& text) = 0;
};

// Set by every error of an evaluation; cleared by the caller before it runs a text.
extern thread_local int32_t g_bCodeError;

// The value of a text (0 after an error).
int32_t EvaluateCode(const std::string& text, cCodeEnv& env);
// The value of a text without groups (0 after an error).
int32_t EvaluateFlatCode(const std::string& text, cCodeEnv& env);
// Sets v to lo when below, to hi when above; returns it.
int32_t ClampInPlace(int32_t& v, int32_t lo, int32_t hi);
// A word's number as the run-time library reads it: blanks skipped, a sign,
// the leading digits; 0 without digits; beyond 32 bits the nearest limit.
int32_t CodeWordToInt(const std::string& word);
