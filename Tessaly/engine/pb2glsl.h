// Kernel to GLSL: the vertex and fragment shader texts that render one kernel as one full-screen pass.
//
// The text is GLSL 1.10 (no version line). The kernel's own code is pasted in unchanged; a block of defines maps
// the Pixel Bender words and types onto GLSL, and a small runtime library provides the Pixel Bender built-ins on
// top of the tsyk_ uniforms that the render nodes set. Pure text generation: no OpenGL, no printing, no state.
#pragma once

#include "aeString.h"
#include "aeVector.h"

class pbKernelInfo;
class pbGraphInfo;

// Where each line of a translated shader comes from, first line first: a line of the kernel's text (a positive
// number), of the graph node's evaluateParameters text (negative), or of the translator's own text (0).
typedef aeVector<int32_t> pbShaderLines;

// Translates a stand-alone kernel: its parameters become uniforms. The channel order (0 to 23) says how texels are
// reordered when sampled and how the result is reordered when written. Replaces both texts, and the line origins
// asked for; always 0.
int pbk2glsl(pbKernelInfo const& kernel, aeString& vertex, aeString& fragment, int channelOrder,
             pbShaderLines* vertexLines = nullptr, pbShaderLines* fragmentLines = nullptr);

// Translates node `nodeIndex` of a graph with the first of the graph's kernels whose name is the node's kernel name:
// the kernel's parameters become globals that the node's evaluateParameters fills from the graph-parameter
// uniforms. 0 when translated; -1 when the index is not a node of the graph or no kernel has the name, and then both
// texts are left as they were.
int pbgNode2glsl(pbGraphInfo const& graph, int nodeIndex, aeString& vertex, aeString& fragment, int channelOrder,
                 pbShaderLines* vertexLines = nullptr, pbShaderLines* fragmentLines = nullptr);

// The uniform that stands for a graph parameter: "tsyg_" + name, or "_tsyg" + name for a name that begins with an
// underscore (so _a gives _tsyg_a, never a doubled underscore).
aeString pbGraphUniformName(char const* name);

// The swizzle suffixes of a channel order, with their dot (".gbar" and ".argb" for 18); "" outside 0 to 23.
// Sampling goes through the input suffix, the result through the output suffix; one undoes the other.
aeString pbSwizzleIn(int channelOrder);
aeString pbSwizzleOut(int channelOrder);
