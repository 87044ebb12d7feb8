#include "pb2glsl.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "pbGraphInfo.h"
#include "pbKernelInfo.h"

namespace {

// Maps the Pixel Bender words and types onto GLSL 1.10.
const char kDefinitions[] =
    "#define AIF_FLASH_TARGET 0\n"
    "#define input uniform\n"
    "#define output \n"
    "#define bool2 bvec2\n"
    "#define bool3 bvec3\n"
    "#define bool4 bvec4\n"
    "#define int2 ivec2\n"
    "#define int3 ivec3\n"
    "#define int4 ivec4\n"
    "#define float2 vec2\n"
    "#define float3 vec3\n"
    "#define float4 vec4\n"
    "#define float2x2 mat2\n"
    "#define float3x3 mat3\n"
    "#define float4x4 mat4\n"
    "#define pixel1 float\n"
    "#define pixel2 vec2\n"
    "#define pixel3 vec3\n"
    "#define pixel4 vec4\n"
    "#define image1 sampler2D\n"
    "#define image2 sampler2D\n"
    "#define image3 sampler2D\n"
    "#define image4 sampler2D\n"
    "#define imageRef int\n"
    "#define dependent \n"
    "#define region vec4\n"
    "#define smoothStep smoothstep\n"
    "#define inverseSqrt inversesqrt\n";

// The Pixel Bender built-ins over the uniforms the render nodes set. Coordinates are in output pixels; sampling
// scales them to the texture's 0..1 range and reorders the texel into the kernel's channel order.
const char kRuntimeLibrary[] =
    "uniform vec2 tsyk_outputPixelSize;\n"
    "uniform vec2 tsyk_texturePixelSize[tsyk__INPUT_MAX];\n"
    "varying vec4 tsyk_vertexPosition;\n"
    "uniform vec2 tsyk_compSize;\n"
    "uniform vec2 tsyk_downsamplingRate;\n"
    "vec2 pixelSize(int index){return tsyk_texturePixelSize[index];}\n"
    "vec2 pixelSize(sampler2D index){return vec2(1,1);}\n"
    "vec2 pixelSize(float argf){return tsyk_outputPixelSize;}\n"
    "vec2 pixelSize(vec2 argv){return tsyk_outputPixelSize;}\n"
    "vec2 pixelSize(vec3 argv){return tsyk_outputPixelSize;}\n"
    "vec2 pixelSize(vec4 argv){return tsyk_outputPixelSize;}\n"
    "float pixelAspectRatio(int index){return tsyk_texturePixelSize[index].x/tsyk_texturePixelSize[index].y;}\n"
    "float pixelAspectRatio(sampler2D index){return 1.;}\n"
    "float pixelAspectRatio(float argf){return tsyk_outputPixelSize.x/tsyk_outputPixelSize.y;}\n"
    "float pixelAspectRatio(vec2 argv){return tsyk_outputPixelSize.x/tsyk_outputPixelSize.y;}\n"
    "float pixelAspectRatio(vec3 argv){return tsyk_outputPixelSize.x/tsyk_outputPixelSize.y;}\n"
    "float pixelAspectRatio(vec4 argv){return tsyk_outputPixelSize.x/tsyk_outputPixelSize.y;}\n"
    "vec2 outCoord(){return tsyk_vertexPosition.xy/tsyk_downsamplingRate;}\n"
    "vec4 sample(sampler2D index, vec2 coord){return "
    "texture2D(index,coord*tsyk_downsamplingRate/tsyk_compSize) tsyk_SWIZZLE_IN;}\n"
    "vec4 sampleLinear(sampler2D index,vec2 coord){return sample(index,coord);}\n"
    "vec4 sampleNearest(sampler2D index,vec2 coord){return sample(index,floor(coord)+vec2(.5,.5));}\n"
    "vec4 nowhere(){return vec4(0,0,0,0);}\n"
    "vec4 everywhere(){return vec4(0,0,0,0);}\n"
    "vec4 transform(mat2 m, vec4 r){return vec4(m*r.xy,m*r.zw);}\n"
    "vec4 transform(mat3 m, vec4 r){return vec4(mat2(m[0][0],m[0][1],m[1][0],m[1][1])*r.xy,"
    "mat2(m[0][0],m[0][1],m[1][0],m[1][1])*r.zw)-vec4(m[2][0],m[2][1],m[2][0],m[2][1]);}\n"
    "vec4 tsyk_union(vec4 a, vec4 b){return vec4(min(a.xy,b.xy),max(a.zw,b.zw));}\n"
    "vec4 intersect(vec4 a, vec4 b){return vec4(max(a.xy,b.xy),min(a.zw,b.zw));}\n"
    "vec4 outset(vec4 a, vec2 amount){return vec4(a.xy-amount,a.zw+amount);}\n"
    "vec4 inset(vec4 a,vec2 amount){return vec4(a.xy+amount,a.zw-amount);}\n"
    "vec4 bounds(vec4 r){return r;}\n"
    "bool isEmpty(vec4 r){return (r.x >= r.z) || (r.y>=r.w);}\n"
    "vec4 dod(int i){return vec4(0,0,0,0);}\n"
    "vec4 dod(sampler2D i){return vec4(0,0,0,0);}\n";

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A declaration as the kernel parser writes it into the body: the keyword, for a dependent maybe "varying ", the
// type word, then the rest as the kernel wrote it through its ";". The body holds no comments by then.
struct Declaration {
  size_t start = 0;         // the keyword
  size_t end = 0;           // one past the ";"
  aeString type;            // the type word
  aeVector<aeString> names; // the declared names (identifiers outside brackets)
  bool array = false;       // a name carries a size in brackets
};

aeVector<Declaration> declarationsOf(const aeString& body, const char* keyword) {
  aeVector<Declaration> found;
  const size_t keywordLength = std::strlen(keyword);
  size_t from = 0;
  for (size_t at; (at = body.find(keyword, from)) != aeString::npos;) {
    from = at + 1;
    const size_t after = at + keywordLength;
    if ((at && isIdentifierChar(body[at - 1])) || after >= body.size() || body[after] != ' ') continue;
    const size_t semicolon = body.find(';', after);
    if (semicolon == aeString::npos) break;
    Declaration d;
    d.start = at;
    d.end = semicolon + 1;
    int brackets = 0;
    bool typeSeen = false;
    for (size_t i = after; i < semicolon;) {
      if (body[i] == '[') ++brackets, d.array = true;
      if (body[i] == ']') --brackets;
      if (!isIdentifierChar(body[i]) || std::isdigit(static_cast<unsigned char>(body[i]))) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < semicolon && isIdentifierChar(body[j])) ++j;
      const aeString word = body.substr(i, j - i);
      if (!typeSeen && word != "varying") {
        d.type = word;
        typeSeen = true;
      } else if (typeSeen && brackets == 0) {
        d.names.push_back(word);
      }
      i = j;
    }
    found.push_back(d);
    // The keyword again before the ";" is one of this declaration's words, not a declaration of its own: taken as
    // one, every repetition would list all the names after it, and a kernel repeating the keyword would take time
    // and memory in the square of its length.
    from = d.end;
  }
  return found;
}

// Dependents normally travel to the fragment stage as varyings, computed once per vertex. An array cannot: past
// the varying limit some linkers crash (Mesa's does for a few hundred elements) instead of failing, and a varying
// array is beyond some OpenGL 2 drivers altogether. A kernel that declares one therefore keeps all its dependents
// as plain globals and runs evaluateDependents in the fragment stage, before every pixel.
bool hasDependentArray(const aeVector<Declaration>& dependents) {
  return std::any_of(dependents.begin(), dependents.end(), [](const Declaration& d) { return d.array; });
}

// One edit of the body: `length` bytes at `at` replaced by `text`.
struct BodyEdit {
  size_t at;
  size_t length;
  aeString text;
};

// A shader's text as it is put together, with where each of its lines comes from (see pbShaderLines).
struct ShaderText {
  aeString text;
  pbShaderLines lines = pbShaderLines(1, 0);

  // A piece of text. Its lines come from `source` (lines[k] the origin of the piece's k-th line, from `first`
  // on), or from the translator when there is none; a piece that `advances` not puts every line it begins on the
  // line it is inserted into. `sign` tells the kernel's lines from evaluateParameters'.
  void add(const aeString& piece, const aeVector<int32_t>* source = nullptr, int sign = 1, size_t first = 0,
           bool advances = true) {
    size_t k = first;
    auto origin = [&]() -> int32_t {
      if (!source || source->empty()) return 0;
      return sign * (*source)[std::min(k, source->size() - 1)];
    };
    if (text.empty() || text.back() == '\n') lines.back() = origin();
    for (char c : piece) {
      if (c != '\n') continue;
      if (advances) ++k;
      lines.push_back(origin());
    }
    text += piece;
  }
  void add(const ShaderText& other) {
    if (text.empty() || text.back() == '\n') lines.back() = other.lines.front();
    lines.insert(lines.end(), other.lines.begin() + 1, other.lines.end());
    text += other.text;
  }
};

size_t lineEnds(const aeString& text, size_t from, size_t to) {
  return static_cast<size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(from),
                                        text.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
}

// The body with the edits made; a line that an edit inserts comes from the kernel line it is inserted into.
ShaderText edited(const pbKernelInfo& kernel, aeVector<BodyEdit> edits) {
  const aeString& body = kernel.body;
  std::stable_sort(edits.begin(), edits.end(), [](const BodyEdit& a, const BodyEdit& b) { return a.at < b.at; });
  ShaderText out;
  size_t from = 0, line = 0;
  auto copyTo = [&](size_t to) {
    out.add(body.substr(from, to - from), &kernel.bodyLines, 1, line);
    line += lineEnds(body, from, to);
    from = to;
  };
  for (const BodyEdit& e : edits) {
    copyTo(e.at);
    out.add(e.text, &kernel.bodyLines, 1, line, false);
    line += lineEnds(body, e.at, e.at + e.length);
    from = e.at + e.length;
  }
  copyTo(body.size());
  return out;
}

// The body's dependent declarations without "varying ", and evaluateDependents without the guard that keeps its
// work in the vertex stage.
void dependentsPerFragment(const aeString& body, const aeVector<Declaration>& dependents, aeVector<BodyEdit>& edits) {
  static const char kKeyword[] = "dependent ", kVarying[] = "varying ";
  static const char kGuard[] = "\n#ifdef tsyk_VERTEX_SHADER\n";
  for (const Declaration& d : dependents) {
    const size_t varying = d.start + sizeof kKeyword - 1;
    if (body.compare(varying, sizeof kVarying - 1, kVarying) == 0)
      edits.push_back({varying, sizeof kVarying - 1, aeString()});
  }
  for (size_t at = body.find(kGuard); at != aeString::npos; at = body.find(kGuard, at + 1))
    edits.push_back({at, sizeof kGuard - 1, aeString("\n#if 1\n")});
}

// An input narrower than four channels samples into a value of its own width: image1 gives the first channel,
// image2 the first channel and alpha (as a two-channel result is written), image3 the first three channels, all
// in the kernel's channel order. GLSL cannot tell samplers apart by the image behind them, so right after the
// input's declaration its name is redefined to carry a width tag in front of it: sampleNearest(src, c) reads
// sampleNearest(tsyk_image3, src, c), which these overloads take. Being a macro, the tag also reaches uses inside
// the kernel's own macros. The declaration, and so the sampler uniform's name, stay as the kernel wrote them.
struct NarrowImage {
  const char* typeWord;
  const char* valueType;
  const char* channels;
};
const NarrowImage kNarrowImages[] = {
    {"image1", "float", ".x"},
    {"image2", "vec2", ".xw"},
    {"image3", "vec3", ".xyz"},
};

aeString narrowImageLibrary(const NarrowImage& n) {
  const aeString t(n.valueType);
  const aeString take = t + " width, sampler2D index";
  aeString lib = "const " + t + " tsyk_" + n.typeWord + " = " + t + "(0);\n";
  for (const char* f : {"sample", "sampleLinear", "sampleNearest"})
    lib += t + " " + f + "(" + take + ", vec2 coord){return " + f + "(index,coord)" + n.channels + ";}\n";
  lib += "vec2 pixelSize(" + take + "){return pixelSize(index);}\n";
  lib += "float pixelAspectRatio(" + take + "){return pixelAspectRatio(index);}\n";
  lib += "vec4 dod(" + take + "){return dod(index);}\n";
  return lib;
}

// Calls use(start, end) for every identifier of the body that follows a "." (a swizzle), skipping numbers.
template <class Use>
void forEachSwizzle(const aeString& body, Use use) {
  for (size_t i = 0; i < body.size();) {
    const bool number = std::isdigit(static_cast<unsigned char>(body[i])) ||
                        (body[i] == '.' && i + 1 < body.size() && std::isdigit(static_cast<unsigned char>(body[i + 1])));
    if (number) {
      while (i < body.size() && (isIdentifierChar(body[i]) || body[i] == '.')) ++i;
      continue;
    }
    if (body[i++] != '.') continue;
    while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
    size_t end = i;
    while (end < body.size() && isIdentifierChar(body[end])) ++end;
    if (end > i) use(i, end);
    i = end;
  }
}

// The same components named from another set (p.a is p.w), avoiding the names in `taken`; empty when the word is
// no swizzle or every spelling is taken.
aeString respelledSwizzle(const aeString& word, const aeVector<aeString>& taken) {
  static const char* const kSets[] = {"rgba", "xyzw", "stpq"};
  for (const char* from : kSets) {
    if (word.empty() || word.size() > 4 || word.find_first_not_of(from) != aeString::npos) continue;
    for (const char* to : kSets) {
      aeString respelled(word);
      for (char& c : respelled) c = to[std::strchr(from, c) - from];
      if (to != from && std::find(taken.begin(), taken.end(), respelled) == taken.end()) return respelled;
    }
  }
  return aeString();
}

// The overloads for every narrow image type the kernel declares, each narrow input's name redefined after its
// declaration, and every swizzle spelled like one of those names spelled another way, so the macro leaves it alone.
aeString narrowInputs(const aeString& body, const aeVector<Declaration>& inputs, aeVector<BodyEdit>& edits) {
  aeString library;
  aeVector<aeString> names;
  for (const NarrowImage& n : kNarrowImages) {
    bool used = false;
    for (const Declaration& d : inputs) {
      if (d.type != n.typeWord) continue;
      used = true;
      aeString defines;
      for (const aeString& name : d.names) {
        defines += "\n#define " + name + " tsyk_" + n.typeWord + ", " + name + "\n";
        names.push_back(name);
      }
      edits.push_back({d.end, 0, defines});
    }
    if (used) library += narrowImageLibrary(n);
  }
  if (!names.empty())
    forEachSwizzle(body, [&](size_t start, size_t end) {
      const aeString word = body.substr(start, end - start);
      if (std::find(names.begin(), names.end(), word) == names.end()) return;
      const aeString respelled = respelledSwizzle(word, names);
      if (!respelled.empty()) edits.push_back({start, end - start, respelled});
    });
  return library;
}

aeString prefixedName(const char* prefix, const char* underscoredPrefix, const char* name) {
  aeString out(name[0] == '_' ? underscoredPrefix : prefix);
  out += name;
  return out;
}

// The float twin that carries an int or bool dependent from the vertex to the fragment stage.
aeString getReplacedName(char const* name) { return prefixedName("tsyk_", "_tsyk", name); }

char const* twinType(pbVariable::pbVariableType type) {
  static const char* const byWidth[] = {"float", "vec2", "vec3", "vec4"};
  const int width = pbComponentCount(type);
  return byWidth[std::min(std::max(width, 1), 4) - 1];
}

// gl_FragColor takes four channels; narrower results are widened the way OpenGL widens luminance and
// luminance-alpha texels (v gives v, v, v, 1; v, a gives v, v, v, a; rgb gets alpha 1).
aeString outputExpression(const pbVariable& output, int channelOrder) {
  const aeString name = output.declaredName();
  aeString value;
  switch (output.type) {
    case pbVariable::pbPixel1:
    case pbVariable::pbFloat:
      value = "vec4(vec3(" + name + "), 1.0)";
      break;
    case pbVariable::pbPixel2:
    case pbVariable::pbFloat2:
      value = "vec4(" + name + ".xxx, " + name + ".y)";
      break;
    case pbVariable::pbPixel3:
    case pbVariable::pbFloat3:
      value = "vec4(" + name + ", 1.0)";
      break;
    default:
      value = name;
  }
  return value + pbSwizzleOut(channelOrder);
}

// A graph node (graph and node both given) adds the graph's parameters as uniforms and the function that computes
// the kernel's parameters from them; a stand-alone kernel (both null) takes its parameters as uniforms.
void pb2glsl(const pbKernelInfo& kernel, const pbGraphInfo* graph, const pbGraphInfo::pbgNodeInfo* node,
             int channelOrder, ShaderText& vertex, ShaderText& fragment) {
  vertex = fragment = ShaderText();

  ShaderText prefix;
  prefix.add(node ? "#define parameter\n" : "#define parameter uniform\n");
  // The sampler-size array needs at least one slot; past 8 inputs no count is written and the shaders do not
  // compile, which is how a kernel with too many inputs is refused.
  const size_t inputs = std::max<size_t>(kernel.inputs.size(), 1);
  aeString count = "#define tsyk__INPUT_MAX ";
  if (inputs <= 8) count += static_cast<char>('0' + inputs);
  prefix.add(count + "\n");
  if (channelOrder >= 0 && channelOrder < 24) prefix.add("#define tsyk_SWIZZLE_IN " + pbSwizzleIn(channelOrder) + "\n");
  prefix.add(kDefinitions);
  prefix.add("\n");
  prefix.add(kRuntimeLibrary);

  aeVector<BodyEdit> edits;
  const aeVector<Declaration> dependents = declarationsOf(kernel.body, "dependent");
  const bool perFragment = hasDependentArray(dependents);
  if (perFragment) dependentsPerFragment(kernel.body, dependents, edits);
  prefix.add(narrowInputs(kernel.body, declarationsOf(kernel.body, "input"), edits));
  prefix.add("\n\n");
  prefix.add(edited(kernel, edits));
  prefix.add("\n\n");

  aeVector<const pbVariable*> twins;
  if (!perFragment)
    for (const pbVariable& d : kernel.dependents)
      if (isNeedReplace(d.type)) twins.push_back(&d);
  for (const pbVariable* d : twins)
    prefix.add(aeString("varying ") + twinType(d->type) + " " + getReplacedName(d->declaredName()) + ";\n");

  if (node) {
    for (const pbParameter& p : graph->parameters)
      prefix.add(aeString("uniform ") + pbTypeWord(p.type) + " " + pbGraphUniformName(p.declaredName()) + ";\n");
    if (node->rewrittenEvaluateParameters.empty())
      prefix.add("void evaluateParameters(){}\n");
    else
      prefix.add(node->rewrittenEvaluateParameters, &node->rewrittenLines, -1);
  }

  vertex.add("\n#define tsyk_VERTEX_SHADER\n");
  vertex.add(prefix);
  aeString main = "\nvoid main(void)\n{\n";
  if (!kernel.dependents.empty() && !perFragment) {
    if (node) main += "\tevaluateParameters();\n";
    main += "\tevaluateDependents();\n";
    for (const pbVariable* d : twins)
      main += "\t" + getReplacedName(d->declaredName()) + " = " + twinType(d->type) + "(" + d->declaredName() + ");\n";
  }
  main += "\ttsyk_vertexPosition = gl_Vertex;\n\tgl_Position = ftransform();\n}\n";
  vertex.add(main);

  fragment.add(prefix);
  main = "\nvoid main(void)\n{\n";
  if (node) main += "\tevaluateParameters();\n";
  if (perFragment) main += "\tevaluateDependents();\n";
  for (const pbVariable* d : twins)
    main += "\t" + aeString(d->declaredName()) + " = " + pbTypeWord(d->type) + "(" +
            getReplacedName(d->declaredName()) + ");\n";
  main += "\tevaluatePixel();\n\tgl_FragColor = " + outputExpression(kernel.output, channelOrder) + ";\n}\n";
  fragment.add(main);
}

// Hands the texts, and the line origins where asked for, to the caller.
void deliver(ShaderText& from, aeString& text, pbShaderLines* lines) {
  text.swap(from.text);
  if (lines) lines->swap(from.lines);
}

// Channel order k is the k-th permutation of r, g, b, a in lexicographic order.
void channelPermutation(int channelOrder, int (&order)[4]) {
  for (int i = 0; i < 4; ++i) order[i] = i;
  for (int k = 0; k < channelOrder; ++k) std::next_permutation(order, order + 4);
}

}  // namespace

aeString pbSwizzleOut(int channelOrder) {
  if (channelOrder < 0 || channelOrder >= 24) return aeString();
  int order[4];
  channelPermutation(channelOrder, order);
  aeString out(".");
  for (int i = 0; i < 4; ++i) out += "rgba"[order[i]];
  return out;
}

aeString pbSwizzleIn(int channelOrder) {
  if (channelOrder < 0 || channelOrder >= 24) return aeString();
  int order[4];
  channelPermutation(channelOrder, order);
  aeString in(".....");
  for (int i = 0; i < 4; ++i) in[1 + order[i]] = "rgba"[i];
  return in;
}

aeString pbGraphUniformName(char const* name) { return prefixedName("tsyg_", "_tsyg", name ? name : ""); }

int pbk2glsl(pbKernelInfo const& kernel, aeString& vertex, aeString& fragment, int channelOrder,
             pbShaderLines* vertexLines, pbShaderLines* fragmentLines) {
  ShaderText v, f;
  pb2glsl(kernel, nullptr, nullptr, channelOrder, v, f);
  deliver(v, vertex, vertexLines);
  deliver(f, fragment, fragmentLines);
  return 0;
}

int pbgNode2glsl(pbGraphInfo const& graph, int nodeIndex, aeString& vertex, aeString& fragment, int channelOrder,
                 pbShaderLines* vertexLines, pbShaderLines* fragmentLines) {
  if (nodeIndex < 0 || static_cast<size_t>(nodeIndex) >= graph.nodes.size()) return -1;
  const pbGraphInfo::pbgNodeInfo& node = graph.nodes[nodeIndex];
  // Nodes name their kernel by name alone; the first kernel of that name in the file wins.
  for (const pbKernelInfo& kernel : graph.kernels) {
    if (std::strcmp(kernel.name, node.kernelName) != 0) continue;
    ShaderText v, f;
    pb2glsl(kernel, &graph, &node, channelOrder, v, f);
    deliver(v, vertex, vertexLines);
    deliver(f, fragment, fragmentLines);
    return 0;
  }
  return -1;
}
