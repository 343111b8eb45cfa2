#!/usr/bin/python3
"""The installed icons as GNOME Shell loads them. The Shell and gdk-pixbuf
on Debian 13 and later pick an image loader by the file's content alone
(shared-mime-info looks for an SVG's root element in its first 256 bytes
only), so every icon file must be recognised from its bytes and load from a
stream; and GTK's icon theme, asked for the program's icon at the sizes the
Shell and menus use, must give an image of that size each time.

Usage:
  icons_test.py --install CMAKE BUILD_DIR [unittest options]
      installs the build into a fresh prefix (cmake --install) and tests it
  icons_test.py --prefix PREFIX [unittest options]
      tests what is installed under PREFIX (PREFIX/share/icons)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gio, GLib, Gtk  # noqa: E402

APP_ID = "com.pellucan.Tallywick"
# The Shell's search results and Alt+Tab ask for 96 px, menus and panels
# for the others; sizes with no PNG of their own come from the SVG.
THEME_SIZES = (16, 24, 32, 48, 64, 96, 128, 256)
# hicolor-icon-theme's index: the theme's directories, as on a desktop.
HICOLOR_INDEX = "/usr/share/icons/hicolor/index.theme"
TYPE_OF_SUFFIX = {".svg": "image/svg+xml", ".png": "image/png"}

ICONS = None


def installed_icons():
    """Every file under the prefix's share/icons, as paths from there."""
    for folder, _, files in os.walk(ICONS):
        for name in files:
            yield os.path.relpath(os.path.join(folder, name), ICONS)


def has_opaque_pixel(pixbuf):
    """Whether any pixel of an RGBA image is not wholly transparent."""
    if not pixbuf.get_has_alpha():
        return True
    pixels = pixbuf.get_pixels()
    stride = pixbuf.get_rowstride()
    channels = pixbuf.get_n_channels()
    return any(pixels[row * stride + column * channels + 3]
               for row in range(pixbuf.get_height())
               for column in range(pixbuf.get_width()))


class IconFilesTest(unittest.TestCase):
    """Each icon file by its content, with no file name, as the Shell
    reads it."""

    def test_every_icon_file_is_an_image_by_its_bytes(self):
        icons = sorted(installed_icons())
        suffixes = {os.path.splitext(icon)[1] for icon in icons}
        self.assertEqual(suffixes, set(TYPE_OF_SUFFIX),
                         f"installed icons: {icons}")
        for icon in icons:
            with self.subTest(icon=icon):
                with open(os.path.join(ICONS, icon), "rb") as f:
                    data = f.read()
                suffix = os.path.splitext(icon)[1]
                with self.subTest(check="content type"):
                    content_type, _ = Gio.content_type_guess(None, data)
                    self.assertEqual(content_type, TYPE_OF_SUFFIX[suffix])
                stream = Gio.MemoryInputStream.new_from_bytes(
                    GLib.Bytes.new(data))
                try:
                    pixbuf = GdkPixbuf.Pixbuf.new_from_stream(stream, None)
                except GLib.Error as error:
                    self.fail(f"from a stream: {error.message}")
                # hicolor/NxN/apps holds N x N images; the SVG is square.
                size_folder = icon.split(os.sep)[1]
                if size_folder == "scalable":
                    self.assertGreater(pixbuf.get_width(), 0)
                    self.assertEqual(pixbuf.get_height(), pixbuf.get_width())
                else:
                    self.assertEqual(
                        f"{pixbuf.get_width()}x{pixbuf.get_height()}",
                        size_folder)
                self.assertTrue(has_opaque_pixel(pixbuf),
                                "the image is wholly transparent")


class IconThemeTest(unittest.TestCase):
    """The program's icon through GTK's icon theme, at each size."""

    def setUp(self):
        # The installed tree, with hicolor's index beside it (as the
        # desktop's /usr/share has it) and nothing else: no system icon can
        # stand in for a missing one.
        index = tempfile.TemporaryDirectory()
        self.addCleanup(index.cleanup)
        os.makedirs(os.path.join(index.name, "hicolor"))
        shutil.copy(HICOLOR_INDEX, os.path.join(index.name, "hicolor"))
        self.theme = Gtk.IconTheme.new()
        self.theme.set_search_path([ICONS, index.name])
        self.theme.set_custom_theme("hicolor")

    def test_gives_an_image_of_each_size(self):
        for size in THEME_SIZES:
            with self.subTest(size=size):
                # The Shell asks for the size it draws.
                info = self.theme.lookup_icon(
                    APP_ID, size, Gtk.IconLookupFlags.FORCE_SIZE)
                self.assertIsNotNone(info, "the theme has no such icon")
                self.assertTrue(info.get_filename().startswith(ICONS),
                                info.get_filename())
                try:
                    pixbuf = info.load_icon()
                except GLib.Error as error:
                    self.fail(f"{info.get_filename()}: {error.message}")
                self.assertEqual((pixbuf.get_width(), pixbuf.get_height()),
                                 (size, size), info.get_filename())
                self.assertTrue(has_opaque_pixel(pixbuf),
                                f"{info.get_filename()} is blank")


def main():
    global ICONS
    prefix = None
    if len(sys.argv) >= 4 and sys.argv[1] == "--install":
        cmake, build = sys.argv[2:4]
        del sys.argv[1:4]
        prefix = tempfile.TemporaryDirectory()
        subprocess.run([cmake, "--install", build, "--prefix", prefix.name],
                       check=True, stdout=subprocess.DEVNULL)
        ICONS = os.path.join(prefix.name, "share", "icons")
    elif len(sys.argv) >= 3 and sys.argv[1] == "--prefix":
        ICONS = os.path.join(os.path.abspath(sys.argv[2]), "share", "icons")
        del sys.argv[1:3]
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    try:
        unittest.main(verbosity=2)
    finally:
        if prefix is not None:
            prefix.cleanup()


if __name__ == "__main__":
    main()
