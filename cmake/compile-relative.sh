#!/usr/bin/env bash
# Runs a compile with every path below the source folder written relative to the folder the compile
# runs in (the build folder):
#
#     compile-relative.sh SOURCE_FOLDER COMMAND [ARGUMENT...]
#
# The fuzz build uses it as its compiler launcher. AddressSanitizer and UndefinedBehaviorSanitizer keep
# the file names of the compiler's command line (and of the headers found through its -I folders) in the
# program for their reports, and -ffile-prefix-map does not rewrite those. Written relative, they are
# the same bytes in a clone of any folder, and so are the fuzz targets built from them.
set -euo pipefail
source_folder=${1%/}
shift
relative=$(realpath -m --relative-to="$PWD" "$source_folder")
arguments=()
for argument in "$@"; do
    case $argument in
    # The maps name the absolute folder on purpose: the build folder's own path goes through them.
    -ffile-prefix-map=* | -fdebug-prefix-map=* | -fmacro-prefix-map=*) ;;
    *)
        argument=${argument//"$source_folder/"/"$relative/"}
        [[ $argument == *"$source_folder" ]] && argument=${argument%"$source_folder"}$relative
        ;;
    esac
    arguments+=("$argument")
done
exec "${arguments[@]}"
