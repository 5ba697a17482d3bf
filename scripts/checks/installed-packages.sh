# SPDX-License-Identifier: MIT
# The Debian packages installed on this machine, used and removed again:
# only in CI (CI=true) or with KESTROVA_SYSTEM_PACKAGES=1, as the machine
# changes. Sourced by scripts/stages/70-packaging.sh, in its shell: the
# packages are $debs, and fail, step, quiet and build_consumers are the
# stage's.

system_packages=0
if [ "${CI:-}" = true ] || [ "${KESTROVA_SYSTEM_PACKAGES:-0}" = 1 ]; then
  system_packages=1
fi
if [ "$system_packages" = 0 ]; then
  step "apt-get install the packages: skipped (set KESTROVA_SYSTEM_PACKAGES=1 to install" \
       "them on this machine, use them and remove them again)"
else
  step "apt-get install the packages"
  # known PACKAGE...: those of the packages that dpkg holds in any state but
  # not-installed, each with its state (dpkg-query's abbreviation and words).
  known() {
    dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Status}\n' "$@" 2>/dev/null | awk -F'\t' '$1 !~ /^.n/' || true
  }
  # remove PACKAGE...: purges the packages, whatever state an earlier run
  # or a failed install left them in. apt's messages are shown when it
  # fails; a package that apt will not touch (half-installed, left in need
  # of a reinstall) is purged by dpkg itself. Fails, naming each package
  # and its state, when any is still there.
  remove() {
    local log=$out/apt-remove.log names left
    names=$(known "$@" | cut -f2)
    [ -n "$names" ] || return 0
    # shellcheck disable=SC2086 # one word a package
    if ! env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q --purge $names >"$log" 2>&1; then
      echo "packaging: apt-get remove --purge $(echo $names) failed:" >&2
      cat "$log" >&2
      # shellcheck disable=SC2086
      dpkg --purge --force-remove-reinstreq $names >"$log" 2>&1 || { echo "packaging: dpkg --purge:" >&2; cat "$log" >&2; }
    fi
    left=$(known "$@")
    [ -z "$left" ] || { echo "packaging: still installed, or partly:"$'\n'"$left" | sed '2,$s/^/  /' >&2; return 1; }
  }
  # What the stage installs is removed however it ends: failed, stopped or
  # passed.
  probe=kestrova-stage-probe
  # While this file exists the probe's prerm refuses; an interrupted probe
  # step must not keep it refusing the trap's removal.
  flag=$out/probe-removal-fails
  remove_packages() { rm -f "$flag"; remove "${packages[@]}" "$probe"; }
  if [ "${CI:-}" != true ]; then
    installed=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>/dev/null |
                awk '$1 ~ /^.i/ {print $2}' | tr '\n' ' ')
    [ -z "$installed" ] ||
      fail "kestrova packages are installed on this machine ($installed); remove them first"
  fi
  trap 'remove_packages || echo "packaging: the packages above are left on this machine" >&2' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  remove_packages || fail "could not remove the kestrova packages that were already installed"

  # The removal itself, on a package whose removal fails while a flag file
  # exists (its prerm exits 1 then), as a full disk makes dpkg fail: apt's
  # error is shown and the package named with its state; without the flag
  # it is removed.
  step "removal: a failing removal shows apt's error and names what is left"
  mkdir -p "$out/probe/DEBIAN"
  printf '%s\n' "Package: $probe" "Version: 1" "Architecture: all" "Maintainer: $(sed -n 's/^KESTROVA_PACKAGE_CONTACT:STRING=//p' "$out/deb/CMakeCache.txt")" \
    "Description: removal probe of the packaging stage" >"$out/probe/DEBIAN/control"
  printf '#!/bin/sh\n[ ! -e "%s" ] || { echo "probe: removal refused" >&2; exit 1; }\n' "$flag" >"$out/probe/DEBIAN/prerm"
  chmod 0755 "$out/probe/DEBIAN/prerm"
  quiet probe-build.log dpkg-deb --root-owner-group --build "$out/probe" "$out/probe.deb"
  quiet probe-install.log env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$out/probe.deb"
  touch "$flag"
  if remove "$probe" 2>"$out/probe-remove.txt"; then
    fail "the removal of a package whose prerm fails passed"
  fi
  rm -f "$flag"
  grep -q 'probe: removal refused' "$out/probe-remove.txt" && grep -q '^E: ' "$out/probe-remove.txt" &&
    grep -q "still installed, or partly:" "$out/probe-remove.txt" && grep -qP "\t$probe\t" "$out/probe-remove.txt" ||
    { cat "$out/probe-remove.txt" >&2; fail "a failed removal did not show apt's error and the package left"; }
  echo "a failed removal shows: $(grep -m1 '^E: ' "$out/probe-remove.txt"); $(grep -m1 -P "\t$probe\t" "$out/probe-remove.txt" | tr -s ' \t' ' ')"
  remove "$probe" || fail "the probe package could not be removed"

  quiet apt-install.log env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${debs[@]}"
  [ "$(command -v kestrova)" = /usr/bin/kestrova ] || fail "kestrova is not on PATH from /usr/bin"
  [ "$(kestrova --version)" = "kestrova $version" ] || fail "kestrova --version: $(kestrova --version)"
  # What --version prints comes from the library that was loaded.
  nm -D --undefined-only /usr/bin/kestrova | grep -qw Kestrova_GetVersionInfo ||
    fail "the tool does not take its version from the library"
  expect_lib /usr/bin/kestrova "/usr/lib/$multiarch"
  if readelf -d /usr/bin/kestrova | grep -q 'R\(UN\)\?PATH'; then
    fail "the packaged tool carries a run path, which /usr does not need"
  fi
  [ "$(kestrova map QN5463-ABCDEFGH)" = "QN5463-ABCD" ] || fail "kestrova map from PATH"
  # The installed completion completes the tool's commands.
  [ "$(bash -c 'source /usr/share/bash-completion/completions/kestrova
    COMP_WORDS=(kestrova pa); COMP_CWORD=1; _kestrova; echo "${COMPREPLY[*]}"')" = "params parse" ] ||
    fail "the installed bash completion does not complete the commands"
  set +e
  kestrova map ZZ 2>/dev/null
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "an unsupported device gives exit status $status, not 1"

  step "consumer against the installed packages"
  build_consumers system
  "$out/consumer-system-cmake/consumer" >/dev/null
  "$out/consumer-system-pc/consumer" >/dev/null
  expect_lib "$out/consumer-system-pc/consumer" "/usr/lib/$multiarch"

  remove_packages || fail "the packages could not be removed (apt's messages above)"
  trap - EXIT INT TERM
  [ ! -e /usr/bin/kestrova ] || fail "/usr/bin/kestrova is left behind"
fi
