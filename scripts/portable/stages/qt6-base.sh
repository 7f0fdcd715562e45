#!/usr/bin/env bash
# In the Debian 11 tree: builds Qt statically from Debian 12's qt6-base source (6.4.2 with
# Debian's patches), with only what the program uses: Core, Gui, Widgets, DBus and Concurrent,
# the X11 back-end alone, and every library that not all X11 desktops have either left out or
# taken from Qt's own copies. Usage: qt6-base.sh <source> <prefix> <jobs>
set -euo pipefail
src=$1 prefix=$2 jobs=$3
build=$src/build
# Mends of the portable build's own (qt6-base-*.patch beside this script).
for mend in "$(dirname "$0")"/qt6-base-*.patch; do
    patch -d "$src" -p1 <"$mend"
done
mkdir -p "$build"
cd "$build"
options=(
    -prefix "$prefix" -static -release -nomake examples -nomake tests
    # the modules: no network, SQL, XML, print or test support
    -no-feature-network -no-feature-sql -no-feature-xml -no-feature-printsupport
    -no-feature-testlib
    # no ICU, GLib, GTK, OpenGL, EGL or Vulkan
    -no-icu -no-glib -no-gtk -no-opengl -no-egl -no-vulkan
    # Qt's own copies of these
    -qt-zlib -qt-libpng -qt-pcre -qt-harfbuzz -qt-doubleconversion
    # fonts through the system's fontconfig and freetype; X11 through xcb with Qt's own
    # xcb-xinput, without Xlib (libX11) or session management (libSM, libICE); D-Bus linked;
    # the accessibility bridge, which needs only the AT-SPI headers
    -fontconfig -system-freetype -xcb -qpa xcb -bundled-xcb-xinput -no-xcb-xlib -no-sm
    -dbus-linked -accessibility -feature-accessibility-atspi-bridge
    # The program decodes BMP, JPEG and GIF itself: no image plugins of Qt's but ICO, which
    # the window icon is read with.
    -no-gif -no-libjpeg -ico
    # Libraries that the tree has but not every desktop does, and the other display and input
    # back-ends, which only X11-less devices use.
    -no-zstd -no-libudev -no-linuxfb -no-eglfs -no-kms -no-gbm -no-directfb -no-evdev
    -no-libinput -no-mtdev -no-tslib
    # A static Qt must load no plugin of a shared Qt found on the machine: that would bring a
    # second Qt into the process. Every plugin it uses is linked in.
    -no-feature-library
    # Parts of Qt that the program never shows but that Qt would link in all the same, through
    # the accessibility bridge's factory and the styles: dialogs, views and widgets it has none
    # of, document writers, and the built-in MIME database (Debian's Qt reads the system's too).
    -no-feature-colordialog -no-feature-filedialog -no-feature-fontdialog
    -no-feature-progressdialog -no-feature-inputdialog -no-feature-errormessage
    -no-feature-wizard -no-feature-mdiarea -no-feature-graphicsview -no-feature-graphicseffect
    -no-feature-calendarwidget -no-feature-datetimeedit -no-feature-dockwidget
    -no-feature-toolbox -no-feature-statusbar
    -no-feature-splashscreen -no-feature-lcdnumber -no-feature-dial -no-feature-fontcombobox
    -no-feature-keysequenceedit -no-feature-columnview -no-feature-datawidgetmapper
    -no-feature-undoview -no-feature-syntaxhighlighter -no-feature-textbrowser
    -no-feature-commandlinkbutton -no-feature-fscompleter -no-feature-filesystemmodel
    -no-feature-textmarkdownreader -no-feature-textmarkdownwriter -no-feature-textodfwriter
    -no-feature-pdf -no-feature-undocommand -no-feature-undostack -no-feature-undogroup
    -no-feature-systemtrayicon -no-feature-movie -no-mimetype-database
    -- -C /src/scripts/portable/static-xcb.cmake
)
"$src/configure" "${options[@]}"
cmake --build . --parallel "$jobs"
cmake --install .
