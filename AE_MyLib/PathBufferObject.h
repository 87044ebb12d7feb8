// PathBufferObject: a path parameter of the calling effect held out of the host, with its outline at one time and
// the arc length of every segment, so that points can be found by their distance along the path.
//
// Every host result but an evaluation's is ORed into `err`; once it is set, pathEval answers nothing. The object
// gives back all it took (the parameter, the outline, the suites, the lengths) when it dies, and cannot be copied.
#pragma once
#include "AEO_ProjectSuites.h"
#include "ArrayBufferObject.h"

class PathBufferObject {
 public:
  // Checks parameter `index` out at time 0 and, when it is a path, measures its outline at the call's current
  // time. Any other parameter leaves err at 514 (PF_Err_UNRECOGNIZED_PARAM_TYPE) and no path taken.
  PathBufferObject(PF_InData* in_data, int index);
  ~PathBufferObject();
  PathBufferObject(const PathBufferObject&) = delete;
  PathBufferObject& operator=(const PathBufferObject&) = delete;

  // 0 when err is set or the parameter is not a path.
  PF_PathID getPathID() const;
  A_long getNumSegments() const { return segments; }
  double getPathLength() const { return pathLength; }
  // The integer box of the vertices and tangent points, each coordinate truncated toward zero.
  PF_Rect getBound() const { return bound; }
  // Vertex i with its tangent points; all zero for i outside 0 to getNumSegments() - 1.
  PF_PathVertex getVertex(int i);

  // Takes the outline at time t (time_scale units) and measures it again; nothing when t is the time held.
  A_Err setPathAtTime(int t);
  // The point at arc length s, and the unit tangent there. Writes nothing and returns err when err is set or s is
  // not within 0 to getPathLength(); a host call that fails here is returned but not kept in err.
  A_Err pathEval(double s, double* x, double* y);
  A_Err pathEval(double s, double* x, double* y, double* dx, double* dy);
  // setPathAtTime(t), then pathEval(s, ...): the measuring is kept in err, the evaluation only returned.
  A_Err pathEvalAtTime(int t, double s, double* x, double* y);
  A_Err pathEvalAtTime(int t, double s, double* x, double* y, double* dx, double* dy);

  A_Err err;

 private:
  void measure(A_long t);
  PF_PathVertex vertexInfo(A_long i);
  void include(const PF_PathVertex& v);
  A_Err evaluate(double s, double* x, double* y, double* dx, double* dy);

  PF_InData* in_data;
  A_long time;
  PF_ParamDef param;
  PF_PathOutlinePtr outline;
  A_long segments;
  ArrayBufferObject<double> lengths;
  double pathLength;
  AEO::Suite<PF_PathQuerySuite1> querySuite;
  AEO::Suite<PF_PathDataSuite1> dataSuite;
  A_long frequency;
  PF_Rect bound;
  bool paramOut;  // the checkout succeeded, so the destructor checks the parameter in
  bool isPath;    // a path parameter with both suites held: the outline can be taken
};
