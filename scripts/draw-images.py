#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws Kelvra's images as SVG into kelvra/resources/images and writes the resource file.

Run again after changing a drawing; the SVG files are kept in the repository.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "kelvra", "resources", "images")


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n{body}\n</svg>\n')


def write(name, text):
    with open(os.path.join(OUT, f"{name}.svg"), "w", encoding="utf-8") as f:
        f.write(text)


def tap_changer():
    # Transformer tank with the tap changer's selector drum and its arm, on the window grey.
    taps = "".join(
        f'<rect x="{30 + i * 5}" y="8" width="3" height="6" fill="#e0c060" stroke="#604000" stroke-width="0.5"/>'
        for i in range(9))
    return svg(100, 55, f"""
<rect width="100" height="55" fill="#808080"/>
<rect x="22" y="4" width="56" height="46" rx="4" fill="#4a5a6a" stroke="#1c2630" stroke-width="1.5"/>
{taps}
<rect x="28" y="16" width="44" height="8" fill="#2c3a46"/>
<circle cx="50" cy="34" r="11" fill="#b8c4cc" stroke="#1c2630" stroke-width="1.5"/>
<circle cx="50" cy="34" r="3" fill="#1c2630"/>
<path d="M50 34 L62 16" stroke="#c02020" stroke-width="3" stroke-linecap="round"/>
<path d="M8 28 h14 M78 28 h14" stroke="#303030" stroke-width="3"/>
<circle cx="8" cy="28" r="3" fill="#d0d0d0" stroke="#303030"/>
<circle cx="92" cy="28" r="3" fill="#d0d0d0" stroke="#303030"/>
<rect x="30" y="48" width="40" height="4" fill="#303030"/>
""")


def front_panel():
    lamps = "".join(f'<circle cx="8" cy="{10 + i * 7}" r="2.2" fill="{c}" stroke="#202020" stroke-width="0.5"/>'
                    for i, c in enumerate(["#30d030", "#e0e030", "#e03030", "#30d030", "#e0e030"]))
    keys = ""
    for i, mark in enumerate(["M0 2 L3 -2 L6 2Z", "M0 -2 L3 2 L6 -2Z", "M0 0 L6 0", "M3 -3 L3 3", "M0 -2 L6 2"]):
        y = 9 + i * 8
        keys += (f'<rect x="56" y="{y - 3}" width="8" height="7" rx="1" fill="#d8d8d0" stroke="#404040" stroke-width="0.6"/>'
                 f'<path transform="translate(57 {y + 0.5})" d="{mark}" fill="#303030" stroke="#303030" stroke-width="0.8"/>')
    field = "".join(f'<rect x="{14 + i * 7}" y="49" width="5" height="4" fill="#e8e8e0" stroke="#505050" stroke-width="0.5"/>'
                    for i in range(5))
    return svg(66, 61, f"""
<rect x="0.5" y="0.5" width="65" height="60" rx="2" fill="#b8b8a8" stroke="#303030"/>
<rect x="3" y="4" width="10" height="38" fill="#9a9a8c"/>
{lamps}
<rect x="15.5" y="6.5" width="39" height="39" fill="#5a5a30" stroke="#202020"/>
{keys}
{field}
<rect x="50" y="50" width="12" height="7" rx="1" fill="#404040"/>
<path d="M52 53.5 h8" stroke="#c0c0c0" stroke-width="1" stroke-dasharray="1 1"/>
""")


def triangle(cx, cy, up, colour="#20e020"):
    if up:
        d = f"M{cx - 7} {cy + 5} L{cx} {cy - 6} L{cx + 7} {cy + 5}Z"
    else:
        d = f"M{cx - 7} {cy - 5} L{cx} {cy + 6} L{cx + 7} {cy - 5}Z"
    return f'<path d="{d}" fill="{colour}" stroke="#0a400a" stroke-width="0.8"/>'


WARNING = ('<path d="M27 20 L34 33 L20 33Z" fill="#ffe000" stroke="#403000" stroke-width="0.8"/>'
           '<path d="M27 24 v5" stroke="#202020" stroke-width="1.6"/><circle cx="27" cy="31" r="0.9" fill="#202020"/>')


def symbol(state, kind):
    background = "#808080" if kind == "slave" else "#808000"
    body = f'<rect width="36" height="36" fill="{background}"/>'
    if state == 17:
        body += triangle(18, 18, True)
    elif state == 18:
        body += triangle(18, 18, False)
    elif state == 19:
        body += triangle(18, 11, True) + triangle(18, 25, True)
    elif state == 20:
        body += triangle(18, 11, False) + triangle(18, 25, False)
    elif state == 22 and kind != "slave":
        body += '<circle cx="18" cy="18" r="8" fill="#20e020" stroke="#0a400a" stroke-width="0.8"/>'
    if kind == "capacitive" and state in (16, 21, 22):
        body += WARNING
    return svg(36, 36, body)


def face(colour, mouth, eyes="open"):
    if eyes == "open":
        e = ('<ellipse cx="22" cy="24" rx="4" ry="5" fill="#202020"/>'
             '<ellipse cx="42" cy="24" rx="4" ry="5" fill="#202020"/>')
    else:
        e = ('<path d="M17 25 Q22 18 27 25" stroke="#202020" stroke-width="3" fill="none"/>'
             '<path d="M37 25 Q42 18 47 25" stroke="#202020" stroke-width="3" fill="none"/>')
    return svg(64, 64, f'<circle cx="32" cy="32" r="29" fill="{colour}" stroke="#202020" stroke-width="2"/>{e}{mouth}')


def button(glyph):
    return svg(16, 16, glyph)


def text_glyph(text, colour="#000000", size=11):
    return (f'<text x="8" y="12" font-family="Liberation Sans, Arial, sans-serif" font-weight="bold" '
            f'font-size="{size}" text-anchor="middle" fill="{colour}">{text}</text>')


def main():
    os.makedirs(OUT, exist_ok=True)
    names = []

    def put(name, text):
        write(name, text)
        names.append(name)

    put("160", tap_changer())
    put("154", front_panel())
    for state in range(16, 23):
        put(str(4096 + state), symbol(state, "normal"))
        put(str(2048 + state), symbol(state, "capacitive"))
        put(str(16384 + state), symbol(state, "slave"))
    put("157", face("#ffe020", '<path d="M18 40 Q32 52 46 40" stroke="#202020" stroke-width="3" fill="none"/>'))
    put("156", face("#e02020", '<path d="M18 48 Q32 36 46 48" stroke="#202020" stroke-width="3" fill="none"/>'))
    put("158", face("#ffe020", '<path d="M16 37 Q32 60 48 37Z" fill="#802020" stroke="#202020" stroke-width="2"/>', "closed"))
    put("1", button('<path d="M3 8.5 L6.5 12 L13 4" stroke="#007000" stroke-width="2.4" fill="none"/>'))
    put("2", button('<path d="M4 4 L12 12 M12 4 L4 12" stroke="#b00000" stroke-width="2.4"/>'))
    put("3", button(text_glyph("?", "#000080", 13)))
    put("4", button(text_glyph("P")))
    put("5", button(text_glyph("P", "#000080")))
    put("201", button(text_glyph("H")))
    put("202", button(text_glyph("T")))
    put("ico_aaa", svg(32, 32, """
<rect x="1" y="1" width="30" height="30" rx="5" fill="#008080" stroke="#003030"/>
<circle cx="12" cy="17" r="7" fill="none" stroke="#ffffff" stroke-width="2.2"/>
<circle cx="20" cy="17" r="7" fill="none" stroke="#ffff00" stroke-width="2.2"/>
<path d="M6 28 L26 6" stroke="#ffffff" stroke-width="1.6"/><path d="M26 6 l-5 1 l4 4z" fill="#ffffff"/>
"""))
    put("cur_spanner", svg(32, 32, """
<path d="M4 4 L9 2 L11 7 L8 10 L24 26 L26 24 L28 28 L24 30 L22 27 L6 11 L2 9Z"
      fill="#d0d0d0" stroke="#000000" stroke-width="1.2" stroke-linejoin="round"/>
"""))
    put("cur_info", svg(32, 32, """
<path d="M1 1 L1 17 L5 13 L8 20 L10 19 L7 12 L12 12Z" fill="#ffffff" stroke="#000000"/>
<circle cx="22" cy="20" r="8" fill="#2050d0" stroke="#000000"/>
<circle cx="22" cy="15.5" r="1.4" fill="#ffffff"/><path d="M22 18.5 v6" stroke="#ffffff" stroke-width="2.4"/>
"""))

    qrc = os.path.join(HERE, "..", "kelvra", "resources", "kelvra.qrc")
    with open(qrc, "w", encoding="utf-8") as f:
        f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n<qresource prefix="/images">\n')
        for name in sorted(names):
            f.write(f'    <file alias="{name}.svg">images/{name}.svg</file>\n')
        f.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
