#!/usr/bin/env bash
# Builds what is missing and runs every test. The editor's tests need a display,
# so the run happens inside a virtual X server. With CI=true the sanitizer
# builds (AddressSanitizer with UndefinedBehaviorSanitizer, ThreadSanitizer)
# and a bounded run of each fuzz target follow.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/build.sh

xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j "$(nproc)"

if [ "${CI:-}" = "true" ]; then
    scripts/sanitize.sh
    scripts/fuzz.sh 60
fi
