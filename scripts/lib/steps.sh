# Sourced by the set-up scripts: the step under way and the one line that
# says, when it fails, which step it was and what to do; root for apt; and
# the Debian packages step. The sourcing script sets STEP_TAG ("setup",
# "windows") first; every line goes out as "[STEP_TAG] ...".

log() { printf '[%s] %s\n' "$STEP_TAG" "$*"; }

step="start"
hint="run the command again; if it fails the same way, read the messages above"
begin() { step=$1; hint=$2; }
on_error() {
  local status=$?
  # A failing subshell ends here too; its parent says it once.
  [ "$BASH_SUBSHELL" -eq 0 ] || exit "$status"
  printf '[%s] %s failed (exit status %d): %s\n' "$STEP_TAG" "$step" "$status" "$hint" >&2
  exit "$status"
}
trap on_error ERR

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    printf '[%s] %s: not root and no sudo; as root run: %s\n' "$STEP_TAG" "$step" "$*" >&2
    return 1
  fi
}

# The listed packages that dpkg does not report as installed, one per line.
missing_packages() {
  local installed p
  # dpkg-query exits 1 when any name is unknown to it; that only means "missing".
  installed=$(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null |
              awk '$NF == "installed" { print $1 }' || true)
  for p in "$@"; do
    # Some images bring node and npm without Debian's packages; a working one is all we need.
    if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
    if [ "$p" = nodejs ] && command -v node >/dev/null 2>&1; then continue; fi
    grep -qx -- "$p" <<<"$installed" || printf '%s\n' "$p"
  done
}

# Installs those of the given packages that are missing, through apt.
install_packages() {
  begin "Debian packages" "check that apt can reach the Debian mirrors (apt-get update) and that no other apt is running, then run this again"
  local missing
  mapfile -t missing < <(missing_packages "$@")
  if [ ${#missing[@]} -eq 0 ]; then
    log "Debian packages: all present"
    return
  fi
  log "Debian packages: installing ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
