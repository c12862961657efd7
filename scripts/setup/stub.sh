#!/bin/sh
# The setup file of Plovex Quenta: this script followed by a gzip-compressed tar archive of the
# client's programs and the installing script. It installs for the user who runs it, no root needed.
#   setup                 installs into the folder of the installation it replaces, else into
#                         $XDG_DATA_HOME/plovex-quenta (~/.local/share/plovex-quenta), then starts the client
#   setup --folder DIR    installs into DIR
#   setup --no-start      does not start the client afterwards
set -eu
payload_bytes=@PAYLOAD_BYTES@
payload_sha256=@PAYLOAD_SHA256@

usage() {
  echo "usage: $0 [--folder DIR] [--no-start]" >&2
  exit 2
}

folder=
start=--start
while [ $# -gt 0 ]; do
  case $1 in
    --folder) [ $# -ge 2 ] || usage; folder=$2; shift 2 ;;
    --no-start) start=; shift ;;
    *) usage ;;
  esac
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quenta-setup.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# The archive is the file's last payload_bytes bytes; a damaged or cut file installs nothing.
tail -c "$payload_bytes" -- "$0" >"$work/payload.tar.gz"
sum=$(sha256sum <"$work/payload.tar.gz")
if [ "${sum%% *}" != "$payload_sha256" ]; then
  echo "setup: $0 is damaged (its contents do not match their checksum); download it again" >&2
  exit 1
fi
mkdir "$work/payload"
tar -xzf "$work/payload.tar.gz" -C "$work/payload" --no-same-owner

if [ -z "$folder" ]; then
  if recorded=$("$work/payload/setup/quenta-register" --show 2>/dev/null) && [ -n "$recorded" ]; then
    folder=${recorded%/*}
  else
    # Not ".../Plovex_Quenta": that is the web engine's default store for a program of that name,
    # which the client removes at start as what its earlier versions left there.
    case ${XDG_DATA_HOME:-} in
      /*) folder=$XDG_DATA_HOME/plovex-quenta ;;
      *) folder=$HOME/.local/share/plovex-quenta ;;  # the XDG rules ignore a relative value
    esac
  fi
fi

set -- "$work/payload/program" "$folder" "$work/payload/setup/quenta-register"
[ -z "$start" ] || set -- "$start" "$@"
bash "$work/payload/setup/install-files" "$@"
exit 0
