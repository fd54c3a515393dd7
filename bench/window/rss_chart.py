#!/usr/bin/env python3
"""Draws the window's memory over a play session beside the bare window's, as an SVG:
    bench/window/rss_chart.py GAME.csv BARE.csv OUT.svg [TITLE]
Each CSV has lines "seconds,rss_kib", as bench/window/play_rss.sh writes them."""
import sys


def read(path):
    rows = []
    for line in open(path):
        t, kib = line.strip().split(",")
        rows.append((float(t), float(kib) / 1024))
    return rows


def main(game_csv, bare_csv, out, title="Memory over play (MB)"):
    game, bare = read(game_csv), read(bare_csv)
    W, H, L, R, T, B = 820, 360, 60, 230, 40, 40
    tmax = max(t for t, _ in game + bare) or 1
    ymax = max(max(v for _, v in game + bare) * 1.6, 1)
    ymax = (int(ymax / 50) + 1) * 50

    def x(t):
        return L + (W - L - R) * t / tmax

    def y(v):
        return H - B - (H - T - B) * v / ymax

    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}" '
             'font-family="DejaVu Sans, sans-serif" font-size="12">',
             f'<rect width="{W}" height="{H}" fill="#0b1030"/>',
             f'<text x="{L}" y="24" fill="#ffffff" font-size="15">{title}</text>']
    for v in range(0, ymax + 1, 50):
        parts.append(f'<line x1="{L}" y1="{y(v):.1f}" x2="{W - R}" y2="{y(v):.1f}" stroke="#2a1b4d"/>')
        parts.append(f'<text x="{L - 8}" y="{y(v) + 4:.1f}" fill="#a0faf9" text-anchor="end">{v}</text>')
    step = 60 if tmax > 180 else 10
    for t in range(0, int(tmax) + 1, step):
        parts.append(f'<text x="{x(t):.1f}" y="{H - B + 18}" fill="#a0faf9" text-anchor="middle">'
                     f'{t // 60 if step == 60 else t}{" min" if step == 60 else " s"}</text>')
    limit = 1.5 * max(v for _, v in bare)
    parts.append(f'<line x1="{L}" y1="{y(limit):.1f}" x2="{W - R}" y2="{y(limit):.1f}" stroke="#ffd23f" '
                 'stroke-dasharray="6 5"/>')
    for rows, colour, label in ((game, "#39e6ff", "game"), (bare, "#ff4fd8", "bare SDL2 window")):
        pts = " ".join(f"{x(t):.1f},{y(v):.1f}" for t, v in rows)
        parts.append(f'<polyline points="{pts}" fill="none" stroke="{colour}" stroke-width="2.5"/>')
    legend = ((("#39e6ff", f"game (peak {max(v for _, v in game):.0f} MB)")),
              ("#ff4fd8", f"bare window ({max(v for _, v in bare):.0f} MB)"),
              ("#ffd23f", f"1.5 x bare ({limit:.0f} MB)"))
    for i, (colour, label) in enumerate(legend):
        ly = T + 20 + i * 22
        parts.append(f'<line x1="{W - R + 14}" y1="{ly}" x2="{W - R + 36}" y2="{ly}" stroke="{colour}" stroke-width="3"/>')
        parts.append(f'<text x="{W - R + 42}" y="{ly + 4}" fill="#ffffff">{label}</text>')
    parts.append("</svg>")
    with open(out, "w") as f:
        f.write("\n".join(parts) + "\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
