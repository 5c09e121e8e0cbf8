// In the browser GL is WebGL2, reached through OpenGL ES 3.0 with no loader: the two questions the
// game asks the loader are answered here.
#pragma once

#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() { return false; }
inline int epoxy_gl_version() { return 30; }
