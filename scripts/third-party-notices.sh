#!/bin/bash
# Writes THIRD-PARTY-NOTICES.txt for the Windows program to standard output,
# from the linker's map of tallywick.exe. Every archive member and object the
# linker took in is traced to the Debian package it came from and to the
# component it belongs to; a library that is linked in but has no entry
# below fails the run, so no notice is missed, and a component with nothing
# linked in gets no section.
#
# For each component the notices name the libraries and what the program
# takes from them, then the copyright lines and licences of the source files
# the linked members were built from: the paragraphs of the package's
# machine-readable copyright file whose Files patterns name such a file (by
# its name, within the component's part of the source tree). The licence
# texts follow once each at the end, taken from those copyright files or
# from Debian's common licences, so the file stands on its own on Windows.
#
# Usage: scripts/third-party-notices.sh TALLYWICK_MAP VERSION
set -euo pipefail

[ "$#" -eq 2 ] || { echo "usage: $0 TALLYWICK_MAP VERSION" >&2; exit 2; }
map=$1
version=$2
fail() { echo "third-party-notices: $*" >&2; exit 1; }

# Prints LABEL and the words after it, wrapped at 79 columns (Notepad wraps
# nothing) with the lines after the first under the first word.
wrap_words() { # wrap_words INDENT LABEL WORDS...
    local indent=$1 label=$2 line next word
    shift 2
    line="$indent$label"
    next=$(printf '%*s' "${#line}" '')
    line+=" $1"
    shift
    for word in "$@"; do
        if [ $((${#line} + 1 + ${#word})) -gt 79 ]; then
            printf '%s\n' "$line"
            line="$next $word"
        else
            line+=" $word"
        fi
    done
    printf '%s\n' "$line"
}

# What the program takes from each library, by file name.
purpose() {
    case "$1" in
    libwxbase32u.a) echo "wxWidgets base: strings, events, the application" ;;
    libwxmsw32u_core.a) echo "wxWidgets core: the window, menus, fields and message box" ;;
    crt2.o) echo "the program's start-up code" ;;
    libmingw32.a) echo "the runtime's start-up and thread-local storage support" ;;
    libmingwex.a) echo "C library functions beyond the system's msvcrt.dll (formatting, maths)" ;;
    libmsvcrt.a) echo "the link to the system's C library, msvcrt.dll, with its additions" ;;
    libpthread.a) echo "POSIX threads for the C++ library" ;;
    libuuid.a) echo "the identifiers of Windows' COM interfaces" ;;
    lib*32.a | libuxtheme.a | libshlwapi.a | libversion.a)
        echo "the link to Windows' own ${1#lib}" | sed 's/\.a$/.dll/' ;;
    libstdc++.a) echo "the C++ standard library" ;;
    libgcc.a | libgcc_eh.a) echo "the compiler's support code and exception unwinding" ;;
    crtbegin.o | crtend.o) echo "the compiler's start and end of the program's tables" ;;
    *) return 1 ;;
    esac
}

# The components: "id|title|package|libraries|source roots|left out". A
# library (shell pattern) belongs to the first component that lists it.
# Paragraphs of the package's copyright file apply when a Files pattern lies
# under a root (or is the catch-all *) and not under a left-out folder, and
# its file name matches a linked member's source. "gcc" has no
# machine-readable copyright file and is read apart.
components=(
    "wx|wxWidgets|wx3.2-headers|libwxbase32u.a libwxmsw32u_core.a|src/common/ src/msw/ src/generic/|"
    "gcc|The GCC runtime libraries (libstdc++, libgcc)|gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix|libstdc++.a libgcc.a libgcc_eh.a crtbegin.o crtend.o||"
    "winpthreads|winpthreads, the MinGW-w64 POSIX threads library|mingw-w64-x86-64-dev|libpthread.a|mingw-w64-libraries/winpthreads/|mingw-w64-libraries/winpthreads/tests_pthread/"
    "mingw|The MinGW-w64 runtime|mingw-w64-x86-64-dev|crt2.o libmingw32.a libmingwex.a libmsvcrt.a lib*.a|mingw-w64-crt/|mingw-w64-crt/testcases/ mingw-w64-crt/profile/"
)
# Sources that a linked member compiles in besides its own file:
# "library member-source|included source".
includes=(
    "libwxbase32u.a encconv.cpp|src/common/unictabl.inc"
    "libpthread.a *|mingw-w64-libraries/winpthreads/include/pthread.h"
)
# Licences whose text refers to another one that must travel with it.
refers_to() {
    case "$1" in
    wxWindows) echo "LGPL-2" ;;
    GCC-exception-3.1) echo "GPL-3" ;;
    esac
}

[ -s "$map" ] || fail "no map file $map"
# A linker that speaks another language titles its sections otherwise, and
# the notices would silently lose every library.
grep -q '^Archive member included' "$map" ||
    fail "$map has no 'Archive member included' section: link with LC_ALL=C"
# Archive members ("/path/libfoo.a(member.o)" at the start of a line in the
# first section) and objects loaded whole ("LOAD /path/foo.o"), one
# "file<TAB>member" a line. Relative paths are the program's own objects.
linked=$(
    {
        awk '/^Archive member included/ { on = 1; next }
             /^(Discarded input sections|Memory Configuration)/ { on = 0 }
             on && /^\/[^ ]*\.a\(/ {
                 f = $1; m = $1; sub(/\(.*/, "", f)
                 sub(/^[^(]*\(/, "", m); sub(/\).*/, "", m)
                 print f "\t" m }' "$map"
        sed -n 's/^LOAD \(\/.*\.o\)$/\1\t/p' "$map"
    } | sort -u
)
[ -n "$linked" ] || fail "the map names no library: is $map a linker map?"

component_of() {
    local entry id libs pattern
    for entry in "${components[@]}"; do
        IFS='|' read -r id _ _ libs _ _ <<<"$entry"
        for pattern in $libs; do
            # shellcheck disable=SC2254 # the table holds patterns
            case "$1" in $pattern) echo "$id"; return 0 ;; esac
        done
    done
    return 1
}
field() { # field ID N: the Nth field of component ID's entry
    local entry
    for entry in "${components[@]}"; do
        [ "${entry%%|*}" = "$1" ] && { cut -d'|' -f"$2" <<<"$entry"; return; }
    done
}

# Each linked file's component, checked against the package it came from:
# "component<TAB>library<TAB>member source name" a line. wxWidgets comes
# from the cache that scripts/build-windows.sh fills from Debian's
# wxwidgets3.2 source package, whose copyright file Debian installs with
# wx3.2-headers; the two versions must agree.
owners=""
wx_version=""
declare -A package_of=()
while IFS=$'\t' read -r file member; do
    file=$(realpath -m "$file")
    name=$(basename "$file")
    purpose "$name" >/dev/null || fail "no notice known for $file; add it"
    id=$(component_of "$name") || fail "no component for $file; add it"
    if [ -z "${package_of[$file]-}" ]; then
        case "$file" in
        */wx-msw-*/lib/*)
            wx_version=$(echo "$file" | sed -n 's|.*/wx-msw-\(.*\)-[0-9a-f]*/lib/.*|\1|p')
            installed=$(dpkg-query -W -f='${source:Version}' wx3.2-headers) ||
                fail "wx3.2-headers is not installed"
            [ "$wx_version" = "$installed" ] ||
                fail "wxWidgets $wx_version linked, but wx3.2-headers is $installed"
            package_of[$file]=wx3.2-headers
            ;;
        *)
            package_of[$file]=$(dpkg-query -S "$file" 2>/dev/null |
                head -n 1 | cut -d: -f1) || true
            [ -n "${package_of[$file]}" ] ||
                fail "$file belongs to no installed package"
            ;;
        esac
        case " $(field "$id" 3) " in
        *" ${package_of[$file]} "*) ;;
        *) fail "$file comes from ${package_of[$file]}, not from the" \
            "package of component '$id' ($(field "$id" 3))" ;;
        esac
    fi
    # The member's source file name: wx's CMake build names members
    # after their source (strconv.cpp.obj); automake prefixes its target
    # (lib64_libmingwex_a-gdtoa.o, libwinpthread_la-mutex.o).
    source=$member
    case "$member" in
    *.cpp.obj | *.c.obj) source=${member%.obj} ;;
    *.o) source=${member#lib*_a-}; source=${source#lib*_la-}; source=${source%.o} ;;
    esac
    owners+="$id	$name	$source"$'\n'
done <<<"$linked"

# Selects the paragraphs of a machine-readable copyright file that apply to
# the given sources: ROOTS, LEFT_OUT, then the file; on standard input the
# member source names, one a line, then "--", then extra source paths. Prints
# each applying paragraph as "patterns<TAB>copyright<TAB>licence" with the
# lists joined by \n, the matched patterns only.
select_paragraphs() {
    awk -v roots="$1" -v skip="$2" '
        function flush() {
            if (np > 0 && licence != "") {
                matched = ""
                for (i = 1; i <= np; i++)
                    if (applies(pat[i])) matched = matched (matched == "" ? "" : "\\n") pat[i]
                if (matched != "") print matched "\t" copyright "\t" licence
            }
            np = 0; copyright = ""; licence = ""; field = ""
        }
        function under(p,   i) {
            for (i = 1; i <= nr; i++) if (index(p, r[i]) == 1) break
            if (i > nr) return 0
            for (i = 1; i <= ns; i++) if (index(p, s[i]) == 1) return 0
            return 1
        }
        function glob(p) { # a Files pattern as a regular expression
            gsub(/[.+^$(){}|\\]/, "\\\\&", p); gsub(/\*/, ".*", p); gsub(/\?/, ".", p)
            return "^" p "$"
        }
        function applies(p,   base, n, k) {
            if (p == "*") return 1
            for (k in extra) if (k ~ glob(p)) return 1
            if (!under(p)) return 0
            base = p; sub(/.*\//, "", base)
            for (n in src) {
                if (n ~ glob(base)) return 1
                # an automake member names its source without extension
                if (n !~ /\./ && (n ".c" ~ glob(base) || n ".S" ~ glob(base))) return 1
            }
            return 0
        }
        BEGIN { nr = split(roots, r, " "); ns = split(skip, s, " ") }
        FILENAME == "-" && /^--$/ { part++; next }
        FILENAME == "-" { if (part == 0) src[$0] = 1; else extra[$0] = 1; next }
        /^[^ \t]/ && !/^(Files|Copyright|License):/ { field = "other"; next }
        /^[^ \t]/ && /^Files:/ { flush(); field = "files"; sub(/^Files:[ \t]*/, "") }
        /^[^ \t]/ && /^Copyright:/ { field = "copyright"; sub(/^Copyright:[ \t]*/, "") }
        /^[^ \t]/ && /^License:/ { field = "licence"; sub(/^License:[ \t]*/, ""); licence = $0; next }
        /^$/ { flush(); next }
        field == "files" { n = split($0, w, /[ \t]+/); for (i = 1; i <= n; i++) if (w[i] != "") pat[++np] = w[i] }
        field == "copyright" { sub(/^[ \t]+/, ""); if ($0 != "") copyright = copyright (copyright == "" ? "" : "\\n") $0 }
        END { flush() }
    ' - "$3"
}

# Prints the text of licence NAME (as the copyright file names it): its
# own paragraph in the file, or the body under a Files paragraph, or
# Debian's common licence of that name. Debian's pointers to its own
# files are not part of a licence and are left out.
licence_text() {
    local name=$1 file=$2 text
    text=$(awk -v name="$name" '
        /^License:/ { on = 0; l = $0; sub(/^License:[ \t]*/, "", l)
                      if (l == name && !done) on = 1; next }
        /^$/ { if (on && lines) done = 1; on = 0; next }
        /^[^ \t]/ { on = 0; next }
        on { sub(/^ /, ""); if ($0 == ".") $0 = ""; print; lines++ }
    ' "$file" | awk '!/common-licenses/')
    if [ -z "$text" ]; then
        local common=/usr/share/common-licenses/${name%+}
        [ -s "$common" ] || fail "no text for the licence '$name' in $file"
        text=$(cat "$common")
    fi
    printf '%s\n' "$text"
}

# The GCC runtime's copyright file is plain text: its copyright line, and
# the Runtime Library Exception that it reproduces.
gcc_copyright=/usr/share/doc/gcc-mingw-w64-x86-64-posix/copyright
gcc_copyright_lines() {
    awk '/^GCC is Copyright/ { on = 1 } on && /^$/ { exit } on { print }' \
        "$gcc_copyright"
}
gcc_exception_text() {
    awk '/^GCC RUNTIME LIBRARY EXCEPTION$/ { on = 1 }
         on { print }
         on && /requirements of the license of GCC\.$/ { found = 1; exit }
         END { exit !found }' "$gcc_copyright"
}

licences=() # "name|file", in order of first use
declare -A letter_of=()
# Sets $letter to the letter of licence NAME's text, adding the text (and
# those it refers to) at its first use.
use_licence() { # use_licence NAME FILE
    # Licence names are case-insensitive in these files (Expat, expat).
    local name=$1 key=${1,,} other
    if [ -z "${letter_of[$key]-}" ]; then
        local letters=ABCDEFGHIJKLMNOPQRSTUVWXYZ
        [ "${#licences[@]}" -lt 26 ] || fail "more licences than letters"
        letter_of[$key]=${letters:${#licences[@]}:1}
        licences+=("$name|$2")
        other=$(refers_to "$name")
        [ -z "$other" ] || use_licence "$other" "$2"
    fi
    letter=${letter_of[$key]}
}
# Sets $refs to a licence expression (licences joined by "and" or "or")
# with the letter of each text.
licence_refs() { # licence_refs EXPRESSION FILE
    local rest=$1 part other
    refs=""
    while [ -n "$rest" ]; do
        part=${rest%% and *}
        part=${part%% or *}
        rest=${rest#"$part"}
        use_licence "$part" "$2"
        refs+="$part ($letter)"
        other=$(refers_to "$part")
        [ -z "$other" ] || refs+=", which refers to $other (${letter_of[${other,,}]})"
        case "$rest" in
        " and "*) refs+=" and "; rest=${rest# and } ;;
        " or "*) refs+=" or "; rest=${rest# or } ;;
        esac
    done
}

printf 'Third-party notices for Tallywick %s for Windows\n\n' "$version"
cat <<'EOF'
tallywick.exe is linked statically with the components below, so their
copyright notices and licences travel with it. Each section names the
libraries linked in and what the program takes from them, then gives the
copyright lines and licences of the source files those parts were built
from, as the Debian packages they come from record them. The full licence
texts follow at the end, each once, under the letter that the sections
refer to. The components under the GNU GPL are the GCC runtime libraries,
whose Runtime Library Exception lets them be linked into a program under
any licence.
EOF

body=""
number=0
for entry in "${components[@]}"; do
    IFS='|' read -r id title packages _ roots skip <<<"$entry"
    names=$(awk -F'\t' -v id="$id" '$1 == id { print $2 }' <<<"$owners" | sort -u)
    [ -n "$names" ] || continue
    read -r -a package_list <<<"$packages"
    copyright=/usr/share/doc/${package_list[0]}/copyright
    [ -s "$copyright" ] || fail "${package_list[0]} has no copyright file"
    number=$((number + 1))
    about=$(for p in "${package_list[@]}"; do
        dpkg-query -W -f='${binary:Package} ${Version}, ' "$p" 2>/dev/null || true
    done | sed 's/, $//')
    [ "$id" = wx ] && title="wxWidgets ${wx_version%%+*}"
    section=$(printf '\n\n%d. %s\n\n' "$number" "$title")$'\n'
    section+="   Linked in:"$'\n'
    while read -r name; do
        section+="     $name: $(purpose "$name")"$'\n'
    done <<<"$names"
    # shellcheck disable=SC2086 # split into words
    section+=$'\n'$(wrap_words "   " "From Debian:" $about.)$'\n'
    if [ "$id" = gcc ]; then
        section+=$'\n'"   Copyright:"$'\n'
        section+=$(gcc_copyright_lines | sed 's/^/     /')$'\n'
        gcc_exception_text >/dev/null ||
            fail "no GCC Runtime Library Exception in $gcc_copyright"
        use_licence GPL-3 "$gcc_copyright"
        section+=$'\n'"   Licence: GPL-3+ ($letter)"
        use_licence GCC-exception-3.1 "$gcc_copyright"
        section+=" with the GCC Runtime Library Exception 3.1 ($letter)"$'\n'
        body+=$section
        continue
    fi
    sources=$(awk -F'\t' -v id="$id" '$1 == id && $3 != "" { print $3 }' <<<"$owners" | sort -u)
    extra=$(for inc in "${includes[@]}"; do
        key=${inc%%|*}
        lib=${key%% *}
        pattern=${key#* }
        # shellcheck disable=SC2254 # the table holds patterns
        awk -F'\t' -v id="$id" -v lib="$lib" '$1 == id && $2 == lib { print $3 }' <<<"$owners" |
            while read -r s; do case "$s" in $pattern) echo "${inc#*|}"; break ;; esac; done
    done | sort -u)
    paragraphs=$(printf '%s\n--\n%s\n' "$sources" "$extra" |
        sed '1{/^$/d}' | select_paragraphs "$roots" "$skip" "$copyright")
    [ -n "$paragraphs" ] || fail "no copyright paragraph of $copyright applies"
    while IFS=$'\t' read -r patterns lines licence; do
        # shellcheck disable=SC2086 # the patterns are words
        section+=$'\n'$(set -f; wrap_words "   " "Files:" ${patterns//\\n/ })$'\n'
        section+="     Copyright: ${lines//\\n/$'\n'                }"$'\n'
        licence_refs "$licence" "$copyright"
        section+="     Licence: $refs"$'\n'
    done <<<"$paragraphs"
    body+=$section
done
printf '%s' "$body"

printf '\n\nLicence texts\n'
for entry in "${licences[@]}"; do
    name=${entry%%|*}
    file=${entry#*|}
    printf '\n\n%s. %s\n\n' "${letter_of[${name,,}]}" "$name"
    if [ "$name" = GCC-exception-3.1 ]; then
        gcc_exception_text
    else
        licence_text "$name" "$file"
    fi
done
