#pragma once

#include <QIcon>
#include <QPixmap>

// The small pictures of the settings dialog, painted here rather than loaded from files.

enum class TFlag { UnitedKingdom, Galicia, Spain, France, Germany, Italy, Portugal };

// The flag at its own size (28 x 18, or 28 x 17 for France, Germany and Italy), painted from
// its shapes in forms/Flags.h.
QPixmap FlagPicture(TFlag flag);

// The flag at the left of a transparent picture of the given size: a tool button centres its
// picture inside its 2-pixel frame, so a picture 4 pixels narrower than the button shows the
// flag 2 pixels from the button's left edge.
QPixmap FlagButtonPicture(TFlag flag, int width, int height);

// Two overlapping capital letters T, grey behind and black in front, 16 x 15.
QPixmap FontButtonPicture();

// The program's icon, the picture of packaging/tumbra.svg (two drums side by side, each
// showing a T), painted at the usual icon sizes.
QIcon TumbraIcon();

// That picture, size x size pixels.
QPixmap TumbraIconPicture(int size);
