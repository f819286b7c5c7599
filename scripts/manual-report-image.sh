#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual's picture of an exported report: the top of the first PDF page of the pendulum
# template's worked derivation in both languages, written into app/help/Quirza.html in place of
# the <img id="report-page"> there. Run after a change to the report: scripts/manual-report-image.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bin/quirza-calc" report lab/templates/pendulum.qzlab \
  --format pdf --lang both -o "$work/report.pdf"
pdftoppm -gray -r 80 -png -f 1 -l 1 -W 662 -H 520 "$work/report.pdf" "$work/page"
python3 - "$work/page-1.png" app/help/Quirza.html <<'PY'
import base64, re, sys
png, html = sys.argv[1], sys.argv[2]
data = base64.b64encode(open(png, 'rb').read()).decode('ascii')
text = open(html, encoding='utf-8').read()
text, n = re.subn(r'(<img id="report-page" src=")[^"]*(")',
                  lambda m: m.group(1) + 'data:image/png;base64,' + data + m.group(2), text)
if n != 1:
    sys.exit('app/help/Quirza.html has no <img id="report-page" src="...">')
open(html, 'w', encoding='utf-8').write(text)
PY
