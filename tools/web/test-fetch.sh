#!/usr/bin/env bash
# Form posts of the web build in a real browser: builds tools/web/FormPostCheck.cpp, serves it
# on loopback beside a second origin, opens it in headless Chromium and checks what each post
# gave: a same-origin echo, a 404, a post to another site with and without CORS headers, and
# a refused port.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/web/build-libs.sh form-post-check >/dev/null

work=$(mktemp -d)
server=
browser=
cleanup() {
    if [ -n "$browser" ]; then kill "$browser" 2>/dev/null || true; wait "$browser" 2>/dev/null || true; fi
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
    rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT
cp build/web-wasm/tools/web/form-post-check.js build/web-wasm/tools/web/form-post-check.wasm "$work/"
python3 tools/web/form_post_server.py "$work" >"$work/ports" &
server=$!
for _ in $(seq 50); do [ -s "$work/ports" ] && break; sleep 0.1; done
read -r page other <"$work/ports"
cat >"$work/index.html" <<HTML
<!doctype html><html><body>
<script>var Module = {arguments: ["/echo", "/missing", "http://127.0.0.1:$other/echo",
                                  "http://127.0.0.1:$other/cors", "http://127.0.0.1:1/echo"]};</script>
<script src="form-post-check.js"></script></body></html>
HTML
chromium --headless=new --no-sandbox --disable-gpu --user-data-dir="$work/profile" \
    "http://127.0.0.1:$page/index.html" >"$work/chromium.log" 2>&1 &
browser=$!
# The page posts its report when every post has come back.
for _ in $(seq 300); do [ -s "$work/report.txt" ] && break; sleep 0.1; done
[ -s "$work/report.txt" ] || { echo "test-fetch: the page sent no report in 30 s" >&2; exit 1; }

python3 - "$work/report.txt" "$other" <<'PY'
import sys
from urllib.parse import parse_qs
report = parse_qs(open(sys.argv[1]).read())['report'][0]
other = sys.argv[2]
body = 'body=name=a+b%26c&n=1'
want = [
    'post /echo ok=1 status=200 ' + body + ' error=',
    'post /missing ok=0 status=404 body=',
    'post http://127.0.0.1:%s/cors ok=1 status=200 %s error=' % (other, body),
    "log HttpClient: no answer to the form post to http://127.0.0.1:%s/echo; a post to another site needs that site's CORS headers" % other,
    'post http://127.0.0.1:%s/echo ok=0 status=0 body= error=No answer' % other,
    'post http://127.0.0.1:1/echo ok=0 status=0 body= error=No answer',
]
missing = [w for w in want if w not in report]
if missing:
    print(report, end='')
for w in missing:
    print('FAIL missing: ' + w)
print('test-fetch: %d passed, %d failed' % (len(want) - len(missing), len(missing)))
sys.exit(1 if missing else 0)
PY
