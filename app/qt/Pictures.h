// The program's own pictures: the loudspeaker pictures of the output
// indicators and the application icon.
#pragma once

#include <QIcon>
#include <QPixmap>

// A 21 x 21 loudspeaker; with `sounding` it sends sound waves and carries a
// red mark.
QPixmap LoudspeakerPicture(bool sounding);

// The 32 x 32 application icon, in 16 colours: app/KesvoTest.ico, the file
// the Windows program carries as its icon.
QIcon ApplicationIcon();
