#!/usr/bin/env bash
# Sets everything up, then starts Tessera Bot.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh" --app
exec "$top/build/src/tessera-bot" "$@"
