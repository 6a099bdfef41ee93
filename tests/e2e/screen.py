"""What a window shows: its pixels, their contrast, and where a page element lies in it."""

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11  # noqa: E402


def pixels(environment, window_id, box):
    """The (r, g, b) of each pixel of the window's area `box` (x, y, width, height), row by row."""
    x, y, width, height = box
    display = Gdk.Display.open(environment.env["DISPLAY"])
    try:
        window = GdkX11.X11Window.foreign_new_for_display(display, int(window_id))
        shot = Gdk.pixbuf_get_from_window(window, x, y, width, height)
        data, stride, step = shot.get_pixels(), shot.get_rowstride(), shot.get_n_channels()
        return [tuple(data[row * stride + col * step:row * stride + col * step + 3])
                for row in range(height) for col in range(width)]
    finally:
        display.close()


def save_png(environment, window_id, path):
    """The whole window as a PNG file, for a person to look at."""
    display = Gdk.Display.open(environment.env["DISPLAY"])
    try:
        window = GdkX11.X11Window.foreign_new_for_display(display, int(window_id))
        Gdk.pixbuf_get_from_window(window, 0, 0, window.get_width(), window.get_height()).savev(path, "png", [], [])
    finally:
        display.close()


def luminance(colour):
    """Relative luminance as WCAG defines it."""
    def channel(value):
        value /= 255
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4

    r, g, b = (channel(v) for v in colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(first, second):
    lighter, darker = sorted((luminance(first), luminance(second)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def ground(area):
    """The commonest colour of the area."""
    counts = {}
    for colour in area:
        counts[colour] = counts.get(colour, 0) + 1
    return max(counts, key=counts.get)


def glyph_contrast(area):
    """The contrast of a glyph drawn on a plain ground (the commonest colour of the area): the contrast that at
    least five of its pixels reach, so that neither its anti-aliased edges nor a stray pixel decide it."""
    plain = ground(area)
    reached = sorted((contrast(colour, plain) for colour in area), reverse=True)
    return reached[4]


def element_box(page, selector):
    """The (x, y, width, height) of the first element matching `selector`, in the page's pixels, rounded inwards."""
    left, top, right, bottom = page.execute_script(
        "const r = document.querySelector(arguments[0]).getBoundingClientRect();"
        "return [Math.ceil(r.left), Math.ceil(r.top), Math.floor(r.right), Math.floor(r.bottom)];", selector)
    return left, top, right - left, bottom - top
