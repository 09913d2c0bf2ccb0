#!/bin/sh
# Every path of the tree that the documents or the sources' comments name
# exists: a folder or file under src/, tests/, cmake/, docs/, bench/,
# fuzz/, po/ or .ci/, as written. A word in capitals, such as NAME, stands
# for any name; of a pattern with *, such as src/*.cpp (which CMake may
# look for in every folder below), its folder must exist.
# Usage: check_paths.sh ROOT
root=$1
cd "$root" || exit 1
status=0
for file in README.md README.zh-CN.md HACKING.md CHANGELOG docs/*.1 CMakeLists.txt CMakePresets.json \
    $(git ls-files 'src/*' 'tests/*' 'cmake/*' 'bench/*' 'fuzz/*.cpp' 'fuzz/*.txt' 'fuzz/*.sh' '.ci/*' 2>/dev/null); do
    [ -f "$file" ] || continue
    for path in $(grep -oE '(^|[^A-Za-z0-9_./-])(src|tests|cmake|docs|bench|fuzz|po|\.ci)/[A-Za-z0-9_.*/-]*[A-Za-z0-9_*/]' "$file" |
                  sed -E 's/^[^a-z.]//' | sort -u); do
        case $path in
            *[A-Z][A-Z]*) pattern=$(printf '%s' "$path" | sed -E 's/[A-Z][A-Z]+/*/g') ;;
            *) pattern=$path ;;
        esac
        case $pattern in
            *'*'*) there=$(dirname "$pattern") ;;
            *) there=$pattern ;;
        esac
        # shellcheck disable=SC2086
        set -- $there
        [ -e "$1" ] || { echo "$file names $path, which is not there" >&2; status=1; }
    done
done
exit $status
