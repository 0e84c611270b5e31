#!/usr/bin/python3
"""The peer our page scan is held against: the same detail pages, the same sixteen values,
taken the usual Python way with BeautifulSoup over lxml (Debian's python3-bs4, python3-lxml).

  bench/peer_scan.py DIR [ROUNDS]

Loads every *.html of DIR into memory, then per round parses and extracts each page and
prints one JSON line: the microseconds per page of each round.
"""
import json
import pathlib
import re
import sys
import time

from bs4 import BeautifulSoup


def cell(table_rows, header):
    td = table_rows.get(header)
    return " ".join(td.get_text(" ", strip=True).split()) if td else ""


def scan(html):
    soup = BeautifulSoup(html, "lxml")
    rows = {}
    for th in soup.find_all("th"):
        td = th.find_next_sibling("td")
        if td is not None:
            rows.setdefault(th.get_text(strip=True), td)
    name_cell = rows.get("施設名")
    kana = name_cell.find(class_="kana") if name_cell else None
    shop = soup.find(attrs={":shop": True})
    postal = ""
    if shop is not None:
        postal = json.loads(shop[":shop"]).get("postal_code", "")
    static_map = soup.find("div", class_="staticMap")
    reserve = soup.find("a", attrs={"data-ppc_number": True})
    review_counts = [re.search(r"\((\d+)\)", a.get_text())
                     for a in soup.find_all("a", href=re.compile("/review"))]
    review_counts = [m[1] for m in review_counts if m]
    notes = soup.select_one("div.businessHoursNotes.pc")
    latitude = longitude = ""
    for script in soup.find_all("script", type="application/ld+json"):
        # As the page writes them, not as a float reads them.
        found = re.search(r'"latitude":\s*([^,}]+)', script.string or "")
        latitude = found[1] if found else latitude
        found = re.search(r'"longitude":\s*([^,}]+)', script.string or "")
        longitude = found[1] if found else longitude
    hours = cell(rows, "営業時間・定休日")
    if notes is not None:
        hours = (hours + " " + notes.get_text(" ", strip=True)).strip()
    return [
        name_cell.find(string=True, recursive=False).strip() if name_cell else "",
        kana.get_text(strip=True) if kana else "",
        postal,
        static_map.get_text(" ", strip=True) if static_map else "",
        cell(rows, "アクセス"),
        reserve["data-ppc_number"] if reserve else "",
        cell(rows, "電話"),
        hours,
        cell(rows, "カテゴリ"),
        cell(rows, "特徴"),
        cell(rows, "クレジットカード") or "―",
        cell(rows, "駐車場") or "―",
        review_counts[-1] if review_counts else "",
        latitude,
        longitude,
        "",  # the page address, which the caller knows
    ]


def main():
    pages = [p.read_bytes() for p in sorted(pathlib.Path(sys.argv[1]).glob("*.html"))]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    per_page = []
    for _ in range(rounds):
        start = time.process_time()
        for page in pages:
            scan(page)
        per_page.append((time.process_time() - start) * 1e6 / len(pages))
    print(json.dumps({"pages": len(pages), "us_per_page": per_page}))


if __name__ == "__main__":
    main()
