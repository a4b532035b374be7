// The pictures of the loudspeaker buttons, drawn with GDI.
#pragma once

#include <windows.h>

// A 21 x 21 bitmap of a loudspeaker on the button face colour: silent (a
// small cross) or sounding (sound waves and a red mark). The caller owns it.
HBITMAP LoudspeakerPicture(bool sounding);
