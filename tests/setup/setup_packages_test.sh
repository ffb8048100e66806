#!/usr/bin/env bash
# The package step of scripts/setup.sh against stand-ins for dpkg-query and
# apt-get: apt is asked for exactly the missing packages, nothing when all are
# there, and a failing apt ends with a "[setup]" line and a non-zero status.
set -uo pipefail
setup=${1:?usage: setup_packages_test.sh path/to/setup.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"

# Like dpkg-query -W: one line per known package, and exit status 1 with a
# message for each name the database does not know (the absent ones).
cat > "$work/bin/dpkg-query" <<'SH'
#!/usr/bin/env bash
status=0
for arg in "$@"; do
  case "$arg" in -W|-f=*) continue ;; esac
  if grep -qx -- "$arg" "$ABSENT_FILE"; then
    echo "dpkg-query: no packages found matching $arg" >&2; status=1
  else
    echo "$arg install ok installed"
  fi
done
exit $status
SH
cat > "$work/bin/apt-get" <<'SH'
#!/usr/bin/env bash
echo "$*" >> "$APT_LOG"
[ "$1" = install ] && [ -n "${APT_FAIL:-}" ] && exit 100
exit 0
SH
printf '#!/usr/bin/env bash\nexec "$@"\n' > "$work/bin/sudo"
chmod +x "$work/bin/"*

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run NAME ABSENT... ; sets $out, $err, $status and $apt (the apt-get calls).
run() {
  local name=$1; shift
  local case_dir="$work/$name"
  mkdir -p "$case_dir"
  printf '%s\n' "$@" > "$case_dir/absent"
  : > "$case_dir/apt.log"
  ABSENT_FILE="$case_dir/absent" APT_LOG="$case_dir/apt.log" PATH="$work/bin:$PATH" \
    bash "$setup" $SETUP_ARGS --step packages > "$case_dir/out" 2> "$case_dir/err"
  status=$?
  out=$(cat "$case_dir/out"); err=$(cat "$case_dir/err"); apt=$(cat "$case_dir/apt.log")
}

SETUP_ARGS="" run some_missing libonnx-dev xdotool fonts-noto-cjk
[ $status -eq 0 ] || fail "some_missing: status $status ($err)"
install_line=$(grep '^install' <<<"$apt")
[ "${install_line##* --no-install-recommends }" = "libonnx-dev fonts-noto-cjk xdotool" ] ||
  fail "some_missing: apt was asked for '$install_line'"
grep -q '^update' <<<"$apt" || fail "some_missing: no apt-get update"

SETUP_ARGS="" run none_missing
[ $status -eq 0 ] || fail "none_missing: status $status"
[ -z "$apt" ] || fail "none_missing: apt was called: $apt"
grep -q '^\[setup\] Debian packages: all present$' <<<"$out" || fail "none_missing: said '$out'"

SETUP_ARGS="--app" run app_needs_no_test_packages xdotool libgtest-dev
[ -z "$apt" ] || fail "app: apt was called for test packages: $apt"

APT_FAIL=1 SETUP_ARGS="" run apt_fails xdotool
[ $status -ne 0 ] || fail "apt_fails: exit status 0"
[ "$(grep -c '^\[setup\] Debian packages failed' <<<"$err")" -eq 1 ] ||
  fail "apt_fails: no single [setup] failure line in '$err'"

if [ $failures -ne 0 ]; then exit 1; fi
echo "setup package step: all cases pass"
