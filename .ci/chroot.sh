#!/bin/bash
# CI: the whole test suite and the Debian package on another Debian release,
# each in a fresh minbase chroot that mmdebstrap makes from the mirror this
# machine's apt sources name, with git alone installed. In one, as a new
# user would: the README's test command in a clone of this commit. In a
# copy of it made before that, so that nothing but the build dependencies
# can reach the build: the source package built the Debian way, then
# lintian on its .changes and its autopkgtest against the built .deb.
#
# Usage: .ci/chroot.sh SUITE    (e.g. trixie, forky)
#
# The chroots run in namespaces of their own (mount, PID, IPC, network), so
# their X displays and session buses cannot meet the host's or another
# chroot's (Xvfb's abstract sockets live in the network namespace), and
# whatever they started ends with them. slirp4netns gives that network
# namespace its way out to the mirror. Both live under a temporary folder
# that is removed on exit; all their mounts are inside the mount namespace,
# and unmounted on the way out.
#
# Debian 12's sbuild (0.85, --chroot-mode=unshare --run-lintian
# --run-autopkgtest) with autopkgtest-virt-unshare (5.28) also builds and
# tests the package, in about the same time, but needs uidmap and subuid
# ranges for root, and autopkgtest-virt-unshare keeps the host's network
# namespace, where the test's Xvfb meets the displays of CI's other steps.
# The test command needs these namespaces anyway; the package shares them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

fail() { echo "chroot.sh: $*" >&2; exit 1; }
[ "$#" -eq 1 ] || { echo "usage: $0 SUITE" >&2; exit 2; }
suite=$1
[ "$(id -u)" -eq 0 ] || fail "needs root (mmdebstrap, namespaces, chroot)"

scripts/deps.sh chroot

# The Debian mirror of the machine's own release: the first deb entry whose
# suites hold this machine's codename, in deb822 or one-line form.
mirror() {
    local codename
    codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)
    {
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            awk -v want="$codename" '
                BEGIN { RS = ""; FS = "\n" }
                {
                    types = uris = suites = ""; enabled = "yes"
                    for (i = 1; i <= NF; i++) {
                        if ($i ~ /^Types:/) types = $i
                        else if ($i ~ /^URIs:/) uris = $i
                        else if ($i ~ /^Suites:/) suites = $i
                        else if ($i ~ /^Enabled:/) enabled = $i
                    }
                    sub(/^URIs:[ \t]*/, "", uris)
                    split(uris, uri, /[ \t]+/)
                    if (types ~ /[ \t]deb([ \t]|$)/ && enabled !~ /no/ &&
                        (suites " ") ~ ("[ \t]" want "[ \t]"))
                        print uri[1]
                }' "$f"
        done
        for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -f "$f" ] || continue
            awk -v want="$codename" '$1 == "deb" {
                i = 2
                if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                if ($(i + 1) == want) print $i
            }' "$f"
        done
    } | head -n 1
}
url=$(mirror)
[ -n "$url" ] || fail "no Debian mirror in this machine's apt sources"

work=$(mktemp -d /tmp/tallywick-chroot-"$suite".XXXXXX)
dir=$work/root
ns_pid=""
slirp_pid=""
# Ends the chroot's processes, checks that nothing is left mounted under the
# temporary folder (unmounting it if so) and removes the folder.
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    local status=$?
    # unshare ignores TERM while it waits; killed, it kills the namespace's
    # first process (--kill-child), and with it everything in the namespace.
    [ -z "$ns_pid" ] || kill -KILL "$ns_pid" 2>/dev/null || true
    [ -z "$slirp_pid" ] || kill "$slirp_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    findmnt -rn -o TARGET | grep -F "$work/" | sort -r |
        xargs -r umount -l || true
    rm -rf --one-file-system "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

echo "== A fresh $suite chroot from $url"
begin=$SECONDS
start=$SECONDS
# The mirror's testing Release files may be past their Valid-Until date;
# mmdebstrap keeps the option in the chroot's apt configuration.
aptopts=()
case "$suite" in
testing | forky | sid | unstable)
    aptopts=(--aptopt='Acquire::Check-Valid-Until "false"') ;;
esac
mmdebstrap --quiet --variant=minbase --include=git,ca-certificates \
    "${aptopts[@]}" "$suite" "$dir" "deb $url $suite main"
echo "chroot made in $((SECONDS - start)) s"
# Services that packages would start have no init to run them here.
printf '#!/bin/sh\nexit 101\n' >"$dir/usr/sbin/policy-rc.d"
chmod 0755 "$dir/usr/sbin/policy-rc.d"
# slirp4netns's DNS forwarder.
echo "nameserver 10.0.2.3" >"$dir/etc/resolv.conf"

# The package's chroot: a copy of the fresh one, before the test command
# installs anything in that.
pkg_dir=$work/package-root
cp -a "$dir" "$pkg_dir"

# A clone of this commit in each.
commit=$(git -c safe.directory="$root" rev-parse HEAD)
for clone in "$dir/root/test/tallywick" "$pkg_dir/root/package/tallywick"; do
    git -c safe.directory="$root" clone -q --no-hardlinks "$root" "$clone"
    git -C "$clone" checkout -q --detach "$commit"
done

cat >"$work/ci-inside.sh" <<'EOF'
#!/bin/bash
# Runs in a chroot: the README's test command (test) or the package (package).
set -euo pipefail
. /etc/os-release
start=$SECONDS
case "$1" in
test)
    echo "== $PRETTY_NAME: the README's test command"
    cd /root/test/tallywick
    scripts/test.sh
    echo "test command: $((SECONDS - start)) s"
    ;;
package)
    # The Debian way: the build dependencies from debian/control, a
    # binary-only build; lintian and autopkgtest come after it, so that what
    # they pull in cannot stand in for a missing build dependency.
    echo "== $PRETTY_NAME: the source package, lintian and its autopkgtest"
    cd /root/package/tallywick
    scripts/deps.sh deb build
    dpkg-buildpackage -us -uc -b
    echo "package built: $((SECONDS - start)) s"
    apt-get install -y --no-install-recommends autopkgtest lintian
    lintian --fail-on error,warning --display-info ../tallywick_*.changes
    autopkgtest ./ ../tallywick_*.deb -- null
    echo "package, lintian and autopkgtest: $((SECONDS - start)) s"
    ;;
esac
EOF
for d in "$dir" "$pkg_dir"; do
    install -m 0755 "$work/ci-inside.sh" "$d/root/ci-inside.sh"
done

# PID 1 of the new PID namespace is this shell, which waits for each chroot
# in turn (coreutils 9.10's timeout fails as PID 1 of a PID namespace). It
# waits for slirp4netns to bring up tap0, mounts what a chroot needs and
# unmounts it on the way out. Both steps run, so that a failing test does
# not hide the package's state.
# shellcheck disable=SC2016 # the inner script expands its own variables
unshare --mount --propagation private --pid --fork --kill-child --ipc \
    --net -- /bin/bash -c '
    set -euo pipefail
    for _ in $(seq 100); do
        ip -4 addr show dev tap0 2>/dev/null | grep -q inet && break
        sleep 0.1
    done
    ip -4 addr show dev tap0 2>/dev/null | grep -q inet ||
        { echo "chroot.sh: no network in the namespace" >&2; exit 1; }
    ip link set lo up
    chroots=("$@")
    unmount() {
        local d
        for d in "${chroots[@]}"; do
            umount -R "$d/dev" "$d/sys" "$d/proc" 2>/dev/null || true
        done
    }
    trap unmount EXIT
    # Runs one step of ci-inside.sh in a chroot: inside DIR STEP.
    inside() {
        # The root a mount point of its own, as on a real system, so that a
        # program in the chroot may make a private mount namespace.
        mount --bind "$1" "$1"
        mount -t proc proc "$1/proc"
        mount -t sysfs sysfs "$1/sys"
        mount --rbind /dev "$1/dev"
        mount --make-rslave "$1/dev"
        chroot "$1" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            CI=true DEBIAN_FRONTEND=noninteractive TALLYWICK_WERROR=ON \
            /root/ci-inside.sh "$2" </dev/null &
        wait $!
    }
    test_status=0
    inside "$1" test || test_status=$?
    package_status=0
    inside "$2" package || package_status=$?
    if [ "$test_status" -ne 0 ] || [ "$package_status" -ne 0 ]; then
        echo "test command exit status $test_status," \
            "package exit status $package_status" >&2
        exit 1
    fi
' chroot-"$suite" "$dir" "$pkg_dir" &
ns_pid=$!
# unshare may not have made its network namespace yet; slirp4netns must not
# join the host's.
host_net=$(readlink /proc/self/ns/net)
for _ in $(seq 100); do
    net=$(readlink "/proc/$ns_pid/ns/net" 2>/dev/null) || break
    [ "$net" = "$host_net" ] || break
    sleep 0.1
done
if [ -z "${net:-}" ] || [ "$net" = "$host_net" ]; then
    fail "the chroot's network namespace did not appear"
fi
slirp4netns --configure --mtu=65520 --disable-host-loopback "$ns_pid" tap0 \
    >"$work/slirp4netns.log" 2>&1 &
slirp_pid=$!
status=0
wait "$ns_pid" || status=$?
ns_pid=""
[ "$status" -eq 0 ] ||
    fail "$suite: failed (exit status $status) in $((SECONDS - begin)) s"
echo "chroot.sh: $suite passed in $((SECONDS - begin)) s"
