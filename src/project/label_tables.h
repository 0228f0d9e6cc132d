// Constant label tables naming the values of project settings and codes. Each
// table ends with an empty text. The player itself reads only the font faces;
// the others carry the names the editor shows for the same values.
#pragma once
#include <cstdint>

constexpr int kFontFaceCount = 123;
constexpr int kDefaultFontFace = 60;  // "ＭＳ Ｐゴシック", the face of a new project

extern const char* const g_FontFaceNames[kFontFaceCount];
extern const char* const g_D3DDepthLabels[3];
extern const char* const g_DDDepthLabels[4];
extern const char* const g_PictureColourModeLabels[3];
extern const char* const g_ColourNameLabels[11];
extern const char* const g_CharaVariableLabels[9];
extern const char* const g_OperationLabels[8];
extern const char* const g_ComparisonLabels[9];
extern const char* const g_ConditionEndingLabels[3];

// The face a project's font-face setting selects. The setting comes from a
// file: an index outside the table is logged and served the default face, so
// nothing past the table is ever read.
const char* FontFaceName(int32_t index);
