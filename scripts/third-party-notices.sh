#!/bin/bash
# Writes THIRD-PARTY-NOTICES.txt for the Windows program to standard output,
# from the linker's map of tallywick.exe: every archive member and object the
# linker took in is traced to the Debian package it came from, and each of
# those packages' own copyright file is reproduced unchanged. A library that
# is linked in but has no entry below fails the run, so no notice is missed;
# one that is not linked in gets no section.
#
# Usage: scripts/third-party-notices.sh TALLYWICK_MAP VERSION
set -euo pipefail

[ "$#" -eq 2 ] || { echo "usage: $0 TALLYWICK_MAP VERSION" >&2; exit 2; }
map=$1
version=$2
fail() { echo "third-party-notices: $*" >&2; exit 1; }

# What the program takes from each library, by file name.
purpose() {
    case "$1" in
    libwxbase32u.a) echo "wxWidgets base: strings, events, the application" ;;
    libwxmsw32u_core.a) echo "wxWidgets core: the window, menus, fields and message box" ;;
    crt2.o) echo "the program's start-up code" ;;
    libmingw32.a) echo "the runtime's start-up and thread-local storage support" ;;
    libmingwex.a) echo "C library functions beyond the system's msvcrt.dll (formatting, maths)" ;;
    libmsvcrt.a) echo "the link to the system's C library, msvcrt.dll, with its additions" ;;
    libpthread.a) echo "winpthreads: POSIX threads for the C++ library" ;;
    libuuid.a) echo "the identifiers of Windows' COM interfaces" ;;
    lib*32.a | libuxtheme.a | libshlwapi.a | libversion.a)
        echo "the link to Windows' own ${1#lib}" | sed 's/\.a$/.dll/' ;;
    libstdc++.a) echo "the C++ standard library" ;;
    libgcc.a | libgcc_eh.a) echo "the compiler's support code and exception unwinding" ;;
    crtbegin.o | crtend.o) echo "the compiler's start and end of the program's tables" ;;
    *) return 1 ;;
    esac
}

[ -s "$map" ] || fail "no map file $map"
# Archive members ("/path/libfoo.a(member.o)" at the start of a line in the
# first section) and objects loaded whole ("LOAD /path/foo.o"). Relative
# paths are the program's own objects and libraries.
linked=$(
    {
        awk '/^Archive member included/ { on = 1; next }
             /^(Discarded input sections|Memory Configuration)/ { on = 0 }
             on && /^\/[^ ]*\.a\(/ { sub(/\(.*/, ""); print }' "$map"
        sed -n 's/^LOAD \(\/.*\.o\)$/\1/p' "$map"
    } | sort -u
)
[ -n "$linked" ] || fail "the map names no library: is $map a linker map?"

# Each file's package and copyright file, one "package<TAB>file" a line.
# wxWidgets comes from the cache that scripts/build-windows.sh fills from
# Debian's wxwidgets3.2 source package, whose copyright file Debian installs
# with wx3.2-headers; the two versions must agree.
owners=""
while read -r file; do
    file=$(realpath -m "$file")
    name=$(basename "$file")
    purpose "$name" >/dev/null || fail "no notice known for $file; add it"
    case "$file" in
    */wx-msw-*/lib/*)
        wx_version=$(echo "$file" | sed -n 's|.*/wx-msw-\(.*\)-[0-9a-f]*/lib/.*|\1|p')
        installed=$(dpkg-query -W -f='${source:Version}' wx3.2-headers) ||
            fail "wx3.2-headers is not installed"
        [ "$wx_version" = "$installed" ] ||
            fail "wxWidgets $wx_version linked, but wx3.2-headers is $installed"
        package=wx3.2-headers
        ;;
    *)
        package=$(dpkg-query -S "$file" 2>/dev/null | head -n 1 | cut -d: -f1) ||
            true
        [ -n "$package" ] || fail "$file belongs to no installed package"
        ;;
    esac
    owners+="$package	$name"$'\n'
done <<<"$linked"

# The sections, in order: a title, then the packages whose libraries it
# covers. Every package that a linked file came from must be in one.
sections=(
    "wxWidgets|wx3.2-headers"
    "The MinGW-w64 runtime and winpthreads|mingw-w64-x86-64-dev"
    "The GCC runtime libraries (libstdc++, libgcc)|g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix"
)
known=" $(printf '%s\n' "${sections[@]}" | cut -d'|' -f2 | tr '\n' ' ') "
while read -r package; do
    case "$known" in
    *" $package "*) ;;
    *) fail "no section for package $package; add it" ;;
    esac
done < <(cut -f1 <<<"$owners" | sort -u)

printf 'Third-party notices for Tallywick %s for Windows\n\n' "$version"
cat <<'EOF'
tallywick.exe is linked statically with the libraries listed below, so their
copyright notices and licences travel with it. Each section names the
libraries, says what the program takes from them, and then reproduces,
unchanged, the copyright file of the Debian packages they were built from.
The libraries of wxWidgets and of the MinGW-w64 runtime are under permissive
licences; the GCC runtime libraries are under the GPL with the GCC Runtime
Library Exception, which lets them be linked into a program under any licence.
EOF
number=0
for section in "${sections[@]}"; do
    title=${section%%|*}
    read -r -a packages <<<"${section#*|}"
    names=$(for p in "${packages[@]}"; do
        awk -F'\t' -v p="$p" '$1 == p { print $2 }' <<<"$owners"
    done | sort -u)
    [ -n "$names" ] || continue
    # The packages of one section come from one source and ship one text.
    copyright=/usr/share/doc/${packages[0]}/copyright
    [ -s "$copyright" ] || fail "${packages[0]} has no copyright file"
    for p in "${packages[@]:1}"; do
        cmp -s "$copyright" "/usr/share/doc/$p/copyright" ||
            fail "$p and ${packages[0]} differ in their copyright files"
    done
    number=$((number + 1))
    printf '\n\n%d. %s\n\n' "$number" "$title"
    while read -r name; do
        printf '   %s: %s\n' "$name" "$(purpose "$name")"
    done <<<"$names"
    printf '\nFrom Debian: %s. Their copyright file:\n\n' "$(
        for p in "${packages[@]}"; do
            dpkg-query -W -f='${binary:Package} ${Version}, ' "$p"
        done | sed 's/, $//')"
    cat "$copyright"
done
