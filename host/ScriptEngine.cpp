#include "ScriptEngine.h"

#include <duktape.h>

namespace tsyhost {

namespace {

// The script-side shapes of the stand-ins; the natives below do the recording and answering.
const char kPrelude[] =
    "function File(path) { if (!(this instanceof File)) return new File(path); this.fsName = String(path); }\n"
    "function Folder(path) { if (!(this instanceof Folder)) return new Folder(path); this.fsName = String(path); }\n"
    "File.openDialog = function () {\n"
    "  var p = __tsyOpenDialog.apply(null, arguments); return p === null ? null : new File(p); };\n"
    "Folder.selectDialog = function () {\n"
    "  var p = __tsySelectDialog.apply(null, arguments); return p === null ? null : new Folder(p); };\n"
    "Folder.userData = new Folder(__tsyUserData);\n";

// Reads the pointer that install put in the stash; pop_2 removes both the stash and the value, so
// the caller's stack is left as it was.
ScriptEngine* engineOf(duk_context* ctx) {
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, "engine");
  auto* e = static_cast<ScriptEngine*>(duk_get_pointer(ctx, -1));
  duk_pop_2(ctx);
  return e;
}

// Duktape keeps text as CESU-8: a character beyond the 16-bit range may arrive as two encoded surrogates.
// Stand-ins record UTF-8, so such pairs are joined back into one four-byte sequence.
std::string toUtf8(const char* p, size_t n) {
  std::string out;
  out.reserve(n);
  // Decodes a three-byte sequence that starts with 0xED at i and returns its code only if it lies
  // in [lo, hi]. Zero means no match, which works because no surrogate is zero.
  auto surrogate = [&](size_t i, unsigned lo, unsigned hi) -> unsigned {
    if (i + 2 >= n || static_cast<unsigned char>(p[i]) != 0xED) return 0;
    unsigned c = ((p[i] & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
    return (c >= lo && c <= hi) ? c : 0;
  };
  for (size_t i = 0; i < n;) {
    // A low half is looked for only directly after a high half, so a lone half of either kind
    // falls through and is copied byte by byte.
    unsigned hi = surrogate(i, 0xD800, 0xDBFF), lo = hi ? surrogate(i + 3, 0xDC00, 0xDFFF) : 0;
    if (hi && lo) {
      // For example, hi 0xD83D and lo 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which
      // is written as F0 9F 98 80.
      unsigned cp = 0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00);
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
      // Skips both three-byte halves.
      i += 6;
    } else {
      out += p[i++];
    }
  }
  return out;
}

std::string textOf(duk_context* ctx, duk_idx_t i) {
  duk_size_t n = 0;
  // Converts any value to text, including objects whose conversion throws. The slot at i is
  // replaced by its string, which is why recordCall reads the type first.
  const char* p = duk_safe_to_lstring(ctx, i, &n);
  return toUtf8(p, n);
}

ScriptEngine::Call recordCall(duk_context* ctx, const char* function) {
  ScriptEngine::Call c;
  c.function = function;
  // The natives are registered with DUK_VARARGS, so the stack top is the number of arguments the
  // script passed.
  const duk_idx_t n = duk_get_top(ctx);
  for (duk_idx_t i = 0; i < n; ++i) {
    // Reads the type before textOf converts this slot to a string; null falls to the default and
    // becomes 'o'.
    switch (duk_get_type(ctx, i)) {
      case DUK_TYPE_STRING: c.types += 's'; break;
      case DUK_TYPE_BOOLEAN: c.types += 'b'; break;
      case DUK_TYPE_NUMBER: c.types += 'n'; break;
      case DUK_TYPE_UNDEFINED: c.types += 'u'; break;
      default: c.types += 'o'; break;
    }
    c.args.push_back(textOf(ctx, i));
  }
  engineOf(ctx)->record(c);
  return c;
}

duk_ret_t alertStandIn(duk_context* ctx) {
  recordCall(ctx, "alert");
  return 0;
}

duk_ret_t confirmStandIn(duk_context* ctx) {
  recordCall(ctx, "confirm");
  ScriptEngine* e = engineOf(ctx);
  // An empty queue answers false.
  bool yes = false;
  if (!e->confirmAnswers.empty()) {
    yes = e->confirmAnswers.front();
    e->confirmAnswers.pop_front();
  }
  duk_push_boolean(ctx, yes);
  return 1;
}

// A queued nullopt and an empty queue both push null, which the prelude turns into a null result
// instead of a File or Folder.
duk_ret_t answerPath(duk_context* ctx, std::deque<std::optional<std::string>>& answers) {
  std::optional<std::string> a;
  if (!answers.empty()) {
    a = answers.front();
    answers.pop_front();
  }
  if (a)
    duk_push_lstring(ctx, a->data(), a->size());
  else
    duk_push_null(ctx);
  return 1;
}

duk_ret_t openDialogStandIn(duk_context* ctx) {
  recordCall(ctx, "File.openDialog");
  return answerPath(ctx, engineOf(ctx)->openDialogAnswers);
}

duk_ret_t selectDialogStandIn(duk_context* ctx) {
  recordCall(ctx, "Folder.selectDialog");
  return answerPath(ctx, engineOf(ctx)->selectDialogAnswers);
}

void install(duk_context* ctx, ScriptEngine* engine) {
  duk_push_global_stash(ctx);
  duk_push_pointer(ctx, engine);
  duk_put_prop_string(ctx, -2, "engine");
  duk_pop(ctx);
  const struct {
    const char* name;
    duk_c_function fn;
  } natives[] = {{"alert", alertStandIn},
                 {"confirm", confirmStandIn},
                 {"__tsyOpenDialog", openDialogStandIn},
                 {"__tsySelectDialog", selectDialogStandIn}};
  for (auto& n : natives) {
    duk_push_c_function(ctx, n.fn, DUK_VARARGS);
    duk_put_global_string(ctx, n.name);
  }
  // userDataFolder is read once per heap, so changing it affects only later runs.
  duk_push_lstring(ctx, engine->userDataFolder.data(), engine->userDataFolder.size());
  duk_put_global_string(ctx, "__tsyUserData");
  // Runs last because the prelude reads __tsyUserData and refers to the dialog natives by name.
  duk_eval_string_noresult(ctx, kPrelude);
}

}  // namespace

A_Err ScriptEngine::run(const std::string& script, std::string& result, std::string& error) {
  Run r;
  r.script = script;
  // A heap per run keeps globals set by one script out of the next.
  duk_context* ctx = duk_create_heap_default();
  if (!ctx) return A_Err_ALLOC;
  install(ctx, this);
  // Compiled as eval code so that running it yields the completion value, as the host's engine reports it.
  r.compiled = duk_pcompile_lstring(ctx, DUK_COMPILE_EVAL, script.data(), script.size()) == 0;
  if (r.compiled) r.succeeded = duk_pcall(ctx, 0) == DUK_EXEC_SUCCESS;
  (r.succeeded ? r.result : r.error) = textOf(ctx, -1);
  // The heap is destroyed only after textOf has copied the text into std::string.
  duk_destroy_heap(ctx);
  // Only compile failures count toward the ledger; a script that compiles and then throws does
  // not.
  if (!r.compiled) ++unacknowledged_;
  result = r.result;
  error = r.error;
  runs_.push_back(r);
  return r.succeeded ? A_Err_NONE : A_Err_GENERIC;
}

std::string ScriptEngine::ledgerReport() const {
  if (!unacknowledged_) return {};
  // Walks from the newest run, so the report names the most recent script that failed to compile,
  // for example "2 script(s) did not compile, last: <error> in: <script>".
  for (auto it = runs_.rbegin(); it != runs_.rend(); ++it)
    if (!it->compiled)
      return std::to_string(unacknowledged_) + " script(s) did not compile, last: " + it->error + " in: " + it->script;
  return std::to_string(unacknowledged_) + " script(s) did not compile";
}

}  // namespace tsyhost
