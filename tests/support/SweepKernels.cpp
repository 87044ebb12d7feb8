#include "SweepKernels.h"

#include "RepeatedText.h"

namespace testkit {

namespace {

std::string num(long k) { return std::to_string(k); }

// k / 1000 written out exactly: distinct constants, so that no two comparisons fold into one.
std::string thousandths(long k) {
  std::string fraction = num(k % 1000);
  return num(k / 1000) + "." + std::string(3 - fraction.size(), '0') + fraction;
}

// The one kernel every dimension fills in: `a` is a value the compiler cannot know, `r` what reaches the output,
// so nothing that feeds `r` can be folded away before the compiler has paid for it. Kernel-level declarations go
// in `globals` and `functions`, statements of evaluatePixel in `body`; each piece ends its own lines.
std::string kernel(const std::string& globals, const std::string& functions, const std::string& body) {
  return "<languageVersion : 1.0;>\n"
         "kernel Sweep\n"
         "<   namespace : \"tessaly.sweep\";\n"
         "    vendor : \"Tessaly\";\n"
         "    version : 1;\n"
         ">\n"
         "{\n"
         "input image4 src;\n"
         "output pixel4 dst;\n" +
         globals + functions +
         "void evaluatePixel()\n"
         "{\n"
         "float a = sampleNearest(src, outCoord()).r;\n"
         "float r = 0.0;\n" +
         body + "dst = pixel4(r, r, r, 1.0);\n}\n}\n";
}

std::string bodyOnly(const std::string& body) { return kernel("", "", body); }

// n ifs one after another, each on a condition of its own, adding to r.
std::string distinctIfs(long n) {
  return numbered(n, [](long k) { return "if (a > 0." + num(k % 997 + 1) + ") r += 1.0;\n"; });
}

// A chain of n products of a uniform float4x4, each reading the last, and what reaches the output; after `before`.
std::string matrixProducts(long n, const std::string& before, const std::string& output) {
  return kernel("uniform float4x4 p;\n", "",
                before + "float4x4 m = p;\n" + repeated(n, "m = m * p;\n") + "float4 c = m * float4(a);\n" + output);
}

// A graph with these parameters, of the given nodes and connections running one kernel, from the input image
// "source" to the output image "result".
std::string graphOf(const std::string& parameters, const std::string& kernelText, const std::string& nodes) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<graph name=\"Sweep\" languageVersion=\"1.0\" xmlns=\"http://ns.adobe.com/PixelBenderGraph/1.0\">\n"
         "<metadata name=\"namespace\" value=\"tessaly.sweep\"/>\n"
         "<metadata name=\"vendor\" value=\"Tessaly\"/>\n"
         "<metadata name=\"version\" type=\"int\" value=\"1\"/>\n" +
         parameters +
         "<inputImage type=\"image4\" name=\"source\"/>\n"
         "<outputImage type=\"image4\" name=\"result\"/>\n"
         "<kernel><![CDATA[\n" +
         kernelText + "]]></kernel>\n" + nodes + "</graph>\n";
}

// A graph of one node running a small kernel whose `amount` the node's evaluateParameters sets from n float graph
// parameters p0 ... p(n-1), with `statements` as that function's body.
std::string amountGraph(long n, const std::string& statements) {
  return graphOf(numbered(n,
                          [](long k) {
                            return "<parameter type=\"float\" name=\"p" + num(k) +
                                   "\"><metadata name=\"defaultValue\" type=\"float\" value=\"0.5\"/></parameter>\n";
                          }),
                 "<languageVersion : 1.0;>\n"
                 "kernel Amount\n"
                 "<   namespace : \"tessaly.sweep\"; vendor : \"Tessaly\"; version : 1; >\n"
                 "{\n"
                 "input image4 src;\n"
                 "output pixel4 dst;\n"
                 "parameter float amount;\n"
                 "void evaluatePixel()\n"
                 "{\n"
                 "dst = sampleNearest(src, outCoord()) * amount;\n"
                 "}\n"
                 "}\n",
                 "<node id=\"k\" name=\"Amount\" namespace=\"tessaly.sweep\" vendor=\"Tessaly\" version=\"1\">\n"
                 "<evaluateParameters><![CDATA[\n"
                 "void evaluateParameters()\n"
                 "{\n" +
                     statements +
                     "}\n"
                     "]]></evaluateParameters>\n"
                     "</node>\n"
                     "<connect fromImage=\"source\" toNode=\"k\" toInput=\"src\"/>\n"
                     "<connect fromNode=\"k\" fromOutput=\"dst\" toImage=\"result\"/>\n");
}

// An expression of `x` n levels deep that nothing folds or rebalances: each pair of levels multiplies by a constant
// and adds the unknown `a`.
std::string deep(long n, const std::string& x) {
  std::string e = x;
  for (long k = 0; k < n / 2; ++k) e = "(" + e + " * 0.5 + a)";
  return n % 2 ? "-" + e : e;
}

// A loop of 32 turns that the driver unrolls whatever its body costs: its counter indexes an array of as many
// elements. `before` goes ahead of the loop, `turn` is its body and `after` follows it.
std::string unrolledLoop(const std::string& functions, const std::string& before, const std::string& turn,
                         const std::string& after) {
  return kernel("", functions,
                "float w[32];\nfor (int t = 0; t < 32; t++) w[t] = a * float(t);\n" + before +
                    "for (int i = 0; i < 32; i++) {\n" + turn + "}\n" + after);
}

// A statement that makes r from what it was, n times, with r's chain of values started anew at a sine every 256
// statements: a chain that long would pass its own limit before the dimension's.
std::string chainBroken(long n, const std::string& statement) {
  return numbered(n, [&](long k) { return (k % 256 == 255 ? "r = sin(r);\n" : "") + statement; });
}

// Texture reads in loops inside one another: `rows` turns around a loop of `columns` reads, each at a texel of its
// own and added to what reaches the output.
std::string readLoops(long rows, long columns) {
  return bodyOnly("for (int y = 0; y < " + num(rows) + "; y++) {\nfor (int x = 0; x < " + num(columns) +
                  "; x++) {\nr += sampleNearest(src, outCoord() + float2(float(x), float(y))).r;\n}\n}\n");
}

// n statements that carry r from row to row of `columns` texture reads each, 32 rows, then a comparison of r: the
// driver keeps the rows a loop around 32 reads, and the chain it follows back from the comparison stops at the value
// carried into the next row.
std::string chainRows(long n, long columns) {
  return bodyOnly("float4 s = float4(0.0);\nfor (int y = 0; y < 32; y++) {\nfor (int x = 0; x < " + num(columns) +
                  "; x++) {\ns += sampleNearest(src, outCoord() + float2(float(x), float(y)));\n}\n" +
                  repeated(n, "r = r * 0.5 + a;\n") + "}\nif (r > 1000.0) r = 0.0;\nr += s.r;\n");
}

// f returns an expression of its first argument n levels deep, that argument read once.
std::string deepFunction(long n) { return "float f(float x, float a) { return " + deep(n, "x") + "; }\n"; }

const std::vector<SweepDimension> kDimensions = {
    {"sum", false, [](long n) { return bodyOnly("r = a" + repeated(n, " + a") + ";\n"); }},
    {"and", false,
     [](long n) { return bodyOnly("bool c = a > 0.1" + repeated(n, " && a > 0.1") + ";\nr = c ? 1.0 : 0.0;\n"); }},
    {"helper-sum", false,
     [](long n) { return kernel("", "float f(float x) { return x" + repeated(n, " + x") + "; }\n", "r = f(a);\n"); }},
    // Each call's result feeds the next: the compiler substitutes it, so the chain is one deep expression.
    {"call-results", false,
     [](long n) { return kernel("", "float f(float x) { return x * 0.5; }\n", repeated(n, "r = f(r + a);\n")); }},
    {"nested-calls", false,
     [](long n) {
       return kernel("", "float f(float x) { return x * 0.5; }\n",
                     "r = " + repeated(n, "f(") + "a" + repeated(n, ")") + ";\n");
     }},
    {"constructor-nesting", false,
     [](long n) { return bodyOnly("r = " + repeated(n, "float(") + "a" + repeated(n, ")") + ";\n"); }},
    {"unary", false, [](long n) { return bodyOnly("r = " + repeated(n, "- ") + "a;\n"); }},
    {"not", false,
     [](long n) { return bodyOnly("bool c = " + repeated(n, "! ") + "(a > 0.5);\nr = c ? 1.0 : 0.0;\n"); }},
    {"swizzle", false,
     [](long n) { return bodyOnly("float4 v = float4(a);\nr = v" + repeated(n - 1, ".xyzw") + ".x;\n"); }},
    {"index", false,
     [](long n) {
       return bodyOnly("float b[2];\nb[0] = a;\nb[1] = a;\nr = " + repeated(n - 1, "b[int(") + "b[0]" +
                       repeated(n - 1, ")]") + ";\n");
     }},
    {"parens", false, [](long n) { return bodyOnly("r = " + repeated(n, "(") + "a" + repeated(n, ")") + ";\n"); }},
    {"ternary", false,
     [](long n) {
       return bodyOnly(
           "r = " + numbered(n, [](long k) { return "a > " + thousandths(k + 1) + " ? " + num(k + 1) + ".0 : "; }) +
           "0.0;\n");
     }},
    {"assign", false, [](long n) { return bodyOnly(repeated(n, "r = ") + "a;\n"); }},
    {"blocks", false, [](long n) { return bodyOnly(repeated(n, "{\n") + "r += a;\n" + repeated(n, "}\n")); }},
    {"ifs", false, [](long n) { return bodyOnly(repeated(n, "if (a > 0.0)\n") + "r += a;\n"); }},
    {"else-if", false,
     [](long n) {
       return bodyOnly(numbered(n, [](long k) {
         return std::string(k ? "else " : "") + "if (a < " + thousandths(k + 1) + ") r = " + num(k + 1) + ".0;\n";
       }));
     }},
    {"loops", false,
     [](long n) {
       return bodyOnly(numbered(n,
                              [](long k) {
                                const std::string i = "i" + num(k);
                                return "for (int " + i + " = 0; " + i + " < 2; " + i + "++)\n";
                              }) +
                       "r += a;\n");
     }},
    // Loops the driver keeps (their bounds vary), one after another.
    {"kept-loops", false,
     [](long n) {
       return bodyOnly(numbered(n, [](long k) {
         const std::string i = "i" + num(k);
         return "for (int " + i + " = 0; " + i + " < int(a * 8.0) + " + num(k) + "; " + i + "++) r += a;\n";
       }));
     }},
    // Unrolled, each loop doubles the chain of call results inside it.
    {"loops-around-a-call", false,
     [](long n) {
       return kernel("", "float f(float x) { return x * 0.5; }\n",
                     numbered(n,
                              [](long k) {
                                const std::string i = "i" + num(k);
                                return "for (int " + i + " = 0; " + i + " < 2; " + i + "++)\n";
                              }) +
                         "r = f(sin(r) + a);\n");
     }},
    // A value n levels deep made in each turn of an unrolled loop: fresh each turn, or carried from the turn before
    // (each turn reads what the last one made), through a call, a constructor and "+=".
    {"fresh-call-per-turn", false,
     [](long n) { return unrolledLoop(deepFunction(n), "", "float v = f(w[i], a);\nr += v;\n", ""); }},
    {"carried-call-per-turn", false,
     [](long n) { return unrolledLoop(deepFunction(n), "float c = a;\n", "c = f(c + w[i], a);\n", "r = c;\n"); }},
    {"fresh-constructor-per-turn", false,
     [](long n) {
       return unrolledLoop("", "float4 s = float4(0.0);\n", "s = float4(" + deep(n, "w[i]") + ");\nr += s.x;\n", "");
     }},
    {"carried-constructor-per-turn", false,
     [](long n) {
       return unrolledLoop("", "float4 s = float4(a);\n", "s = float4(" + deep(n, "s.x + w[i]") + ");\n", "r = s.x;\n");
     }},
    {"fresh-add-per-turn", false, [](long n) { return unrolledLoop("", "", "r += " + deep(n, "w[i]") + ";\n", ""); }},
    {"carried-add-per-turn", false,
     [](long n) { return unrolledLoop("", "", "r += " + deep(n, "r + w[i]") + ";\n", ""); }},
    // Functions declared first and defined in the order they call one another, each returning an expression 240
    // levels deep that calls the next: their calls are made before their bodies are read.
    {"prototype-chain", false,
     [](long n) {
       const std::string declared = numbered(n, [](long k) { return "float f" + num(k) + "(float x, float a);\n"; });
       return kernel("",
                     declared + numbered(n,
                                         [n](long k) {
                                           const std::string inner =
                                               k + 1 < n ? "f" + num(k + 1) + "(x, a)" : std::string("x");
                                           return "float f" + num(k) + "(float x, float a) { return " +
                                                  deep(240, inner) + "; }\n";
                                         }),
                     "r = f0(a, a);\n");
     }},
    // Loops of 32 turns inside one another, written as while loops with their counters stepped in their bodies;
    // the array their counters index makes the driver unroll every one of them.
    {"nested-while-loops", false,
     [](long n) {
       std::string open, close, product = "a";
       for (long k = 0; k < n; ++k) {
         const std::string i = "i" + num(k);
         open += "int " + i + " = 0;\nwhile (" + i + " < 32) {\n";
         close = i + " = " + i + " + 1;\n}\n" + close;
         product += " * w[" + i + "]";
       }
       return unrolledLoop("", open + "r = sin(r) + " + product + ";\n" + close, "", "");
     }},
    // The driver unrolls the loop of reads, and the loop around it only while its turns cost at most 32 x 26 of its
    // instructions: n rows of 32 reads, and 32 rows of n reads.
    {"rows-of-reads", false, [](long n) { return readLoops(n, 32); }},
    {"columns-of-reads", false, [](long n) { return readLoops(32, n); }},
    {"if-sequence", false, [](long n) { return bodyOnly(chainBroken(n, "if (a > 0.5) r += 1.0;\n")); }},
    {"statements", false, [](long n) { return bodyOnly(chainBroken(n, "r = r * 0.5 + a;\n")); }},
    // The same statements without the sines, each reading what the last made, and then a comparison of what the
    // last made: asked the comparison's range, the driver follows the chain of values back one operation at a time.
    {"statements-compared", false,
     [](long n) { return bodyOnly(repeated(n, "r = r * 0.5 + a;\n") + "if (r > 1000.0) r = 0.0;\n"); }},
    // Chains of other operations, each ended by a comparison: one addition a statement, built-in functions that
    // become one or several operations, a vector, a function of the kernel's own, and the same chain carried
    // through the turns of a loop the driver unrolls (one with a break, as a search would be written).
    {"chain-add", false, [](long n) { return bodyOnly(repeated(n, "r = r + a;\n") + "if (r > 1000.0) r = 0.0;\n"); }},
    {"chain-clamp", false,
     [](long n) { return bodyOnly(repeated(n, "r = clamp(r, -2.0, a);\n") + "if (r > 1000.0) r = 0.0;\n"); }},
    {"chain-smoothstep", false,
     [](long n) {
       return bodyOnly(repeated(n, "r = smoothstep(-1.0, 2.0, r) + a;\n") + "if (r > 1000.0) r = 0.0;\n");
     }},
    {"chain-mix", false,
     [](long n) { return bodyOnly(repeated(n, "r = mix(r, a, 0.25);\n") + "if (r > 1000.0) r = 0.0;\n"); }},
    {"chain-sin", false,
     [](long n) { return bodyOnly(repeated(n, "r = sin(r) * 0.5 + a;\n") + "if (r > 1000.0) r = 0.0;\n"); }},
    {"chain-vector", false,
     [](long n) {
       return bodyOnly("float4 v = float4(a);\n" + repeated(n, "v = v * 0.5 + float4(a, 0.25, a, 0.75);\n") +
                       "if (v.x + v.y > 1000.0) r = 1.0;\n");
     }},
    {"chain-calls", false,
     [](long n) {
       return kernel("", "float f(float x, float a) { return x * 0.5 + a; }\n",
                     repeated(n, "r = f(r, a);\n") + "if (r > 1000.0) r = 0.0;\n");
     }},
    {"chain-loop", false,
     [](long n) {
       return bodyOnly("for (int i = 0; i < 32; i++) {\n" + repeated(n, "r = r * 0.5 + a;\n") +
                       "if (r > 1000.0) break;\n}\n");
     }},
    // The same chain carried through rows that stay a loop (around 32 reads a row) and through rows of 8 reads,
    // all 32 of which hold reads the driver could make if it unrolled them: the check counts every row.
    {"chain-kept-rows", false, [](long n) { return chainRows(n, 32); }},
    {"chain-rows", false, [](long n) { return chainRows(n, 8); }},
    {"fresh-loop", false,
     [](long n) {
       return bodyOnly("for (int i = 0; i < 32; i++) {\nfloat c = a * float(i);\n" +
                       repeated(n, "c = c * 0.5 + a;\n") + "if (c > 1000.0) break;\nr += c;\n}\n");
     }},
    // A value passed back through an inout parameter, n calls one after another: inlined, each call's statement
    // reads what the last one made, as `r = f(r, a);` does.
    {"inout-calls", false,
     [](long n) {
       return kernel("", "void advance(inout float x, float a) { x = x * 0.5 + a; }\n",
                     repeated(n, "advance(r, a);\n"));
     }},
    // Work that a token stands for: a matrix product (64 multiplications) or a vector's sine, each reading the last.
    {"matrix-products", false,
     [](long n) {
       return matrixProducts(n, "", "r = c.x + c.y + c.z + c.w;\n");
     }},
    // 500 ifs one after another, then n products of matrices: each if carries its mask through the work after it.
    {"ifs-then-products", false,
     [](long n) {
       return matrixProducts(n, distinctIfs(500), "r += c.x + c.w;\n");
     }},
    {"vector-sines", false,
     [](long n) {
       return bodyOnly("float4 v = float4(a) * float4(1.0, 0.5, 0.25, 0.125);\nfloat4 w = v * 2.0;\n" +
                       repeated(n, "v = sin(v) + w;\n") + "r = v.x + v.y + v.z + v.w;\n");
     }},
    // Loops of 32 turns, one texture read each, bounded by the smaller of two constants.
    {"loops-bounded-by-min", false,
     [](long n) {
       return bodyOnly(numbered(n, [](long k) {
         return "for (int i = 0; i < min(32, 40); i++) r += sampleLinear(src, outCoord() + float2(float(i), " + num(k) +
                ".5)).r;\n";
       }));
     }},
    // Ifs and the statements after them, nine to an if: an if costs the more, the more code carries its mask.
    {"ifs-then-statements", false,
     [](long n) {
       return bodyOnly(distinctIfs(n) +
                       repeated(9 * n, "r = r * 0.5 + a;\n"));
     }},

    {"locals", false,
     [](long n) {
       return bodyOnly(
           "float v0 = a;\n" +
           numbered(n - 1, [](long k) { return "float v" + num(k + 1) + " = v" + num(k) + " * 0.5 + a;\n"; }) + "r = v" +
           num(n - 1) + ";\n");
     }},
    {"independent-locals", false,
     [](long n) {
       return bodyOnly(numbered(n, [](long k) { return "float v" + num(k) + " = a * " + num(k) + ".5;\n"; }) +
                       numbered(n, [](long k) {
                         return std::string(k % 256 == 255 ? "r = sin(r);\n" : "") + "r += v" + num(k) + ";\n";
                       }));
     }},
    {"globals", false,
     [](long n) {
       return kernel(numbered(n, [](long k) { return "float g" + num(k) + ";\n"; }), "",
                     "g0 = a;\n" +
                         numbered(n - 1, [](long k) { return "g" + num(k + 1) + " = g" + num(k) + " * 0.5 + a;\n"; }) +
                         "r = g" + num(n - 1) + ";\n");
     }},
    {"uniforms", false,
     [](long n) {
       return kernel(numbered(n, [](long k) { return "uniform float u" + num(k) + ";\n"; }), "",
                     numbered(n, [](long k) { return "r += u" + num(k) + ";\n"; }));
     }},
    // Matrices read once each: a uniform loads all its components.
    {"matrix-uniforms", false,
     [](long n) {
       return kernel(numbered(n, [](long k) { return "uniform float4x4 m" + num(k) + ";\n"; }), "",
                     "float4 v = float4(0.0);\n" + numbered(n, [](long k) {
                       return "v += m" + num(k) + " * float4(a);\n";
                     }) + "r = v.x + v.y + v.z + v.w;\n");
     }},
    {"texture-samples", false,
     [](long n) {
       return bodyOnly(
           numbered(n, [](long k) { return "r += sampleLinear(src, outCoord() + float2(" + num(k) + ".5, 0.0)).r;\n"; }));
     }},
    {"local-array", false,
     [](long n) { return bodyOnly("float b[" + num(n) + "];\nb[int(a)] = a;\nr = b[int(a * 2.0)];\n"); }},
    {"global-array", false,
     [](long n) { return kernel("float g[" + num(n) + "];\n", "", "g[int(a)] = a;\nr = g[int(a * 2.0)];\n"); }},
    // An array declared without a size takes the size its largest index asks for.
    {"array-sized-by-index", false,
     [](long n) { return kernel("float g[];\n", "", "g[" + num(n) + "] = a;\nr = g[3];\n"); }},
    {"uniform-array", false,
     [](long n) { return kernel("uniform float u[" + num(n) + "];\n", "", "r = u[int(a * 2.0)];\n"); }},
    {"dependent-array", false,
     [](long n) {
       return kernel("dependent float d[" + num(n) + "];\n", "void evaluateDependents()\n{\nd[0] = 1.0;\n}\n",
                     "r = d[int(a)];\n");
     }},
    {"many-arrays", false,
     [](long n) {
       return bodyOnly(numbered(n, [](long k) {
         const std::string b = "b" + num(k);
         return "float " + b + "[1024];\n" + b + "[int(a)] = a;\nr += " + b + "[int(a * 2.0)];\n";
       }));
     }},
    // A matrix of constants read at an index the driver cannot fold: each read becomes a copy of the constant that
    // the driver stores and loads lane by lane, and what it spends grows much faster than the reads.
    {"constant-matrix-columns", false,
     [](long n) {
       return bodyOnly("float4x4 m = float4x4(1.0);\nfloat4 v = float4(0.0);\nint k = int(a * 3.0);\n" +
                       repeated(n, "v += m[k];\n") + "r = v.x + v.y + v.z + v.w;\n");
     }},
    {"constant-matrix-elements", false,
     [](long n) {
       return bodyOnly("float4x4 m = float4x4(1.0);\nint k = int(a * 3.0);\n" +
                       numbered(n, [](long i) { return "r += m[k][" + num(i % 4) + "];\n"; }));
     }},
    // The same read in a helper: each call inlined makes a copy of its own.
    {"constant-matrix-calls", false,
     [](long n) {
       return kernel("", "float4 column(int k)\n{\nfloat4x4 m = float4x4(1.0);\nreturn m[k];\n}\n",
                     "float4 v = float4(0.0);\nint k = int(a * 3.0);\n" + repeated(n, "v += column(k);\n") +
                         "r = v.x + v.y + v.z + v.w;\n");
     }},
    {"functions", false,
     [](long n) {
       // Each called on `a`, so that no result is a constant that folds away, and apart, so that no result feeds
       // another.
       return kernel(
           "", numbered(n, [](long k) { return "float f" + num(k) + "(float x) { return x * " + num(k) + ".5; }\n"; }),
           numbered(n, [](long k) { return "r += f" + num(k) + "(a);\n"; }));
     }},
    {"call-chain", false,
     [](long n) {
       return kernel("",
                     "float f0(float x) { return x * 0.5; }\n" +
                         numbered(n - 1,
                                [](long k) {
                                  return "float f" + num(k + 1) + "(float x) { return f" + num(k) + "(x) * 0.5; }\n";
                                }),
                     "r = f" + num(n - 1) + "(a);\n");
     }},
    {"call-fanout", false,
     [](long n) {
       return kernel("",
                     "float f0(float x) { return x * 0.5; }\n" + numbered(n,
                                                                        [](long k) {
                                                                          const std::string callee = "f" + num(k);
                                                                          return "float f" + num(k + 1) +
                                                                                 "(float x) { return " + callee +
                                                                                 "(x) + " + callee + "(x * 0.5); }\n";
                                                                        }),
                     "r = f" + num(n) + "(a);\n");
     }},
    {"params", false,
     [](long n) {
       std::string params = "float p0", sum = "float s = p0;\n", args = "a";
       for (long k = 1; k < n; ++k) {
         params += ", float p" + num(k);
         sum += "s += p" + num(k) + ";\n";
         args += ", a * " + num(k) + ".0";
       }
       return kernel("", "float f(" + params + ")\n{\n" + sum + "return s;\n}\n", "r = f(" + args + ");\n");
     }},
    {"dependents", false,
     [](long n) {
       return kernel(numbered(n, [](long k) { return "dependent float d" + num(k) + ";\n"; }),
                     "void evaluateDependents()\n{\n" +
                         numbered(n, [](long k) { return "d" + num(k) + " = " + num(k) + ".5;\n"; }) + "}\n",
                     numbered(n, [](long k) { return "r += d" + num(k) + " * a;\n"; }));
     }},
    {"macro-fanout", false,
     [](long n) {
       return kernel("",
                     "#define M0 a\n" + numbered(n - 1,
                                               [](long k) {
                                                 const std::string m = "M" + num(k);
                                                 return "#define M" + num(k + 1) + " (" + m + " + " + m + ")\n";
                                               }),
                     "r = M" + num(n - 1) + ";\n");
     }},
    {"macro-nesting", false,
     [](long n) {
       return kernel("", "#define F(x) (x)\n", "r = " + repeated(n, "F(") + "a" + repeated(n, ")") + ";\n");
     }},
    // A condition the driver's preprocessor reads, made of macros each twice the last.
    {"macro-condition", false,
     [](long n) {
       return kernel(
           "#define R0 1\n" +
               numbered(n, [](long k) { return "#define R" + num(k + 1) + " R" + num(k) + " + R" + num(k) + "\n"; }) +
               "#if R" + num(n) + " > 0\n#endif\n",
           "", "r = a;\n");
     }},
    {"macro-args", false,
     [](long n) { return kernel("", "#define F(x) x\n", "r = F(a" + repeated(n, " + a") + ");\n"); }},
    {"struct-nesting", false,
     [](long n) {
       const std::string path = repeated(n, ".x");
       return kernel("struct S0 { float x; };\n" +
                         numbered(n - 1, [](long k) { return "struct S" + num(k + 1) + " { S" + num(k) + " x; };\n"; }),
                     "", "S" + num(n - 1) + " s;\ns" + path + " = a;\nr = s" + path + ";\n");
     }},
    {"graph-parameters", true,
     [](long n) {
       return amountGraph(
           n, "k::amount = " + numbered(n, [](long k) { return std::string(k ? " + p" : "p") + num(k); }) + ";\n");
     }},
    // n nodes in a row, each reading its input 100 times: the driver compiles every one.
    {"graph-nodes", true,
     [](long n) {
       std::string nodes, connections = "<connect fromImage=\"source\" toNode=\"n0\" toInput=\"src\"/>\n";
       for (long k = 0; k < n; ++k) {
         nodes += "<node id=\"n" + num(k) +
                  "\" name=\"Sweep\" namespace=\"tessaly.sweep\" vendor=\"Tessaly\" version=\"1\"/>\n";
         if (k)
           connections += "<connect fromNode=\"n" + num(k - 1) + "\" fromOutput=\"dst\" toNode=\"n" + num(k) +
                          "\" toInput=\"src\"/>\n";
       }
       connections += "<connect fromNode=\"n" + num(n - 1) + "\" fromOutput=\"dst\" toImage=\"result\"/>\n";
       return graphOf("",
                      kernel("", "",
                             numbered(100,
                                      [](long k) {
                                        return "r += sampleLinear(src, outCoord() + float2(" + num(k) +
                                               ".5, 0.0)).r;\n";
                                      }) +
                                 "r = r / 100.0;\n"),
                      nodes + connections);
     }},
    // One graph parameter read n times over: as deep as graph-parameters, with one uniform.
    {"graph-sum", true, [](long n) { return amountGraph(1, "k::amount = p0" + repeated(n, " + p0") + ";\n"); }},
    {"graph-statements", true,
     [](long n) {
       return amountGraph(
           n, "k::amount = 0.0;\n" + numbered(n, [](long k) { return "k::amount = k::amount + p" + num(k) + ";\n"; }));
     }},
    // The preprocessor's own work. A macro that uses its parameter n times, called n times with nothing: each use
    // leaves the driver a placeholder, and the compiler sees nothing of them.
    {"macro-empty-arguments", false,
     [](long n) { return kernel("#define F(x)" + repeated(n, " x") + "\n", "", repeated(n, "F()\n") + "r = a;\n"); }},
    // Object-like macros each naming the next: the driver looks for every name among the n expansions under way.
    {"macro-chain", false,
     [](long n) {
       const std::string chain =
           numbered(n, [](long k) { return "#define A" + num(k + 1) + " A" + num(k) + "\n"; });
       return kernel("#define A0 a\n" + chain, "", "r = A" + num(n) + ";\n");
     }},
    // A name pasted together from n letters, each paste copying what was pasted before.
    {"macro-paste", false,
     [](long n) {
       return kernel("#define N b" + repeated(n - 1, " ## b") + "\n", "", "float N = a;\nr = N;\n");
     }},
    // A name of n characters, declared and read 300 times.
    {"name-length", false,
     [](long n) {
       const std::string name = "b" + std::string(static_cast<size_t>(n - 1), 'x');
       return kernel("", "", "float " + name + " = a;\n" + repeated(300, "r += " + name + ";\n"));
     }},
    // A name of 1,000 characters that a macro makes n times over.
    {"macro-characters", false,
     [](long n) {
       return kernel("#define N b" + std::string(999, 'x') + "\n", "", "float N = a;\n" + chainBroken(n, "r += N;\n"));
     }},
    // A macro of n parameters, each used once, called n times.
    {"macro-parameters", false,
     [](long n) {
       const std::string parameters = numbered(n, [](long k) { return (k ? ", p" : "p") + num(k); });
       const std::string uses = numbered(n, [](long k) { return (k ? " + p" : "p") + num(k); });
       return kernel("#define F(" + parameters + ") (" + uses + ")\n", "",
                     repeated(n, "r += F(a" + repeated(n - 1, ", a") + ");\n"));
     }},
    // A condition of n parentheses inside one another.
    {"condition-nesting", false,
     [](long n) { return kernel("#if " + repeated(n, "(") + "1" + repeated(n, ")") + "\n#endif\n", "", "r = a;\n"); }},
};

}  // namespace

const std::vector<SweepDimension>& sweepDimensions() { return kDimensions; }

const SweepDimension* findDimension(const std::string& name) {
  for (const SweepDimension& d : kDimensions)
    if (name == d.name) return &d;
  return nullptr;
}

}  // namespace testkit
