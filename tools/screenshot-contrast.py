#!/usr/bin/env python3
# screenshot-contrast.py shot.png name:x,y,w,h ... : WCAG contrast of each region's text against its panel.
# The panel is the bulk of the region: the pixels within 1.5:1 of its median luminance (a checkered
# or dithered texture is many colours). The text is the commonest colour standing at least 2:1 apart
# from the median (anti-aliased edges spread over many colours; underlines are thin), or 1.15:1 for
# a faint text, where fewer than 1% of the pixels stand 2:1 apart. The ratio given is the text
# against the nearest of the panel's own colours (the commonest colours of the bulk, together 60% of
# it), so a textured panel counts at its worst.
import sys, subprocess, collections
def lin(c):
    c /= 255.0
    return c/12.92 if c <= 0.04045 else ((c+0.055)/1.055)**2.4
def lum(p): return 0.2126*lin(p[0]) + 0.7152*lin(p[1]) + 0.0722*lin(p[2])
def ratio_l(la, lb): return (max(la, lb)+0.05)/(min(la, lb)+0.05)
shot = sys.argv[1]
for spec in sys.argv[2:]:
    name, box = spec.split(':')
    x, y, w, h = map(int, box.split(','))
    raw = subprocess.run(['convert', shot, '-crop', f'{w}x{h}+{x}+{y}', '+repage', '-depth', '8', 'rgb:-'],
                         capture_output=True, check=True).stdout
    px = [tuple(raw[i:i+3]) for i in range(0, len(raw), 3)]
    lums = sorted(lum(p) for p in px)
    median = lums[len(lums)//2]
    bulk = collections.Counter(p for p in px if ratio_l(lum(p), median) < 1.5)
    panel, covered = [], 0
    for c, n in bulk.most_common():  # the texture's own colours; edge pixels are many rare colours
        if covered >= 0.6*sum(bulk.values()):
            break
        panel.append(lum(c)); covered += n
    apart = collections.Counter(p for p in px if ratio_l(lum(p), median) >= 2.0)
    if sum(apart.values()) < 0.01*len(px):  # a faint text: only underlines stand that far apart
        apart = collections.Counter(p for p in px if ratio_l(lum(p), median) >= 1.15)
    if not apart:
        print(f"{name:14s} no text found"); continue
    text = apart.most_common(1)[0][0]
    lt = lum(text)
    worst = min(panel, key=lambda l: ratio_l(l, lt))
    print(f"{name:14s} text={text} panel median lum={median:.3f} ratio={ratio_l(lt, worst):.2f}")
