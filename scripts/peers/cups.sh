#!/usr/bin/env bash
# Test peer: a private cupsd with capture queues.
#   start DIR  starts cupsd with everything (configuration, spool, cache, state, logs, socket) in DIR,
#              waits until it answers and prints the settings to export:
#                CUPS_SERVER=DIR/cups.sock        the socket clients talk to
#                TAVREL_CUPS_OUTPUT=DIR/output    where the captured jobs land
#                TAVREL_CUPS_RAW_QUEUE=tavrel-raw a raw queue (no driver, bytes pass unchanged)
#                TAVREL_CUPS_PDF_QUEUE=tavrel-pdf a PDF queue (A4 default; media A4, Letter, A5),
#                                                 the default printer
#                TAVREL_CUPS_REJECT_QUEUE=tavrel-reject  a queue that refuses every job
#                TAVREL_CUPS_WIDE_QUEUE=tavrel-wide      a PDF queue like tavrel-pdf whose paper has an
#                                                 unprintable border of 15 mm on every side
#   stop DIR   stops that cupsd.
# Every job that reaches a queue is written by a small backend to
#   DIR/output/<queue>-<job id>.data  the bytes the printer would get
#   DIR/output/<queue>-<job id>.info  title=, user=, copies=, options=, content-type=,
#                                     final-content-type= (one per line)
# The .info file is written first and the .data file appears (renamed into place) only once complete.
set -euo pipefail

cmd="${1:-}"
dir="${2:-}"
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

stop_cupsd() {
  if [ -f "$dir/cupsd.pid" ]; then
    local pid
    pid="$(cat "$dir/cupsd.pid")"
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/cupsd.pid"
  fi
}

case "$cmd" in
stop)
  stop_cupsd
  exit 0
  ;;
start) ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac

for tool in cupsd lpadmin lpstat cupsreject; do
  if ! command -v "$tool" >/dev/null && [ ! -x "/usr/sbin/$tool" ]; then
    echo "cups.sh: $tool is not installed (scripts/install-deps.sh)" >&2
    exit 1
  fi
done
export PATH="$PATH:/usr/sbin"

# Folders. Filters run as the user lp, so what they read must be reachable for it.
chmod 755 "$dir"
mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/lib/backend" \
  "$dir/output"
chmod 1777 "$dir/output"

# Programs: the system's filters and drivers, and a backend folder that holds the capture backend.
# One link command per folder: a command per program took seconds on a loaded machine.
find /usr/lib/cups -mindepth 1 -maxdepth 1 ! -name backend -exec ln -sf -t "$dir/lib" {} +
ln -sf -t "$dir/lib/backend" /usr/lib/cups/backend/*
# Mode 0700: cupsd runs a backend without group or world access as root, so it can write the output.
cat >"$dir/lib/backend/tavrelcapture" <<EOF
#!/bin/sh
# Capture backend: tavrelcapture:/QUEUE. Arguments: job-id user title copies options [file].
[ \$# -eq 0 ] && exit 0
out='$dir/output'
base="\$out/\${PRINTER:-unknown}-\$1"
{
  printf 'title=%s\n' "\$3"
  printf 'user=%s\n' "\$2"
  printf 'copies=%s\n' "\$4"
  printf 'options=%s\n' "\$5"
  printf 'content-type=%s\n' "\${CONTENT_TYPE:-}"
  printf 'final-content-type=%s\n' "\${FINAL_CONTENT_TYPE:-}"
} >"\$base.info.part" && mv "\$base.info.part" "\$base.info" || exit 1
if [ \$# -ge 6 ]; then
  cat "\$6" >"\$base.data.part" || exit 1
else
  cat >"\$base.data.part" || exit 1
fi
chmod 644 "\$base.info" "\$base.data.part"
mv "\$base.data.part" "\$base.data"
exit 0
EOF
chmod 700 "$dir/lib/backend/tavrelcapture"

# Raw printing (application/octet-stream) is enabled by these two files in the server root.
printf 'application/octet-stream\n' >"$dir/etc/raw.types"
printf 'application/octet-stream\tapplication/vnd.cups-raw\t0\t-\n' >"$dir/etc/raw.convs"

cat >"$dir/cups-files.conf" <<EOF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerBin $dir/lib
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/etc/printcap
SystemGroup root
PeerCred on
User lp
Group lp
EOF

cat >"$dir/cupsd.conf" <<EOF
LogLevel info
Listen $dir/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
PreserveJobHistory Yes
PreserveJobFiles No
MaxJobs 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
EOF

# A PostScript-free PDF printer: jobs are normalised by pdftopdf and reach the backend as PDF.
cat >"$dir/tavrel-pdf.ppd" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TAVRELPDF.PPD"
*Manufacturer: "Tavrel"
*Product: "(Tavrel Test PDF)"
*ModelName: "Tavrel Test PDF"
*ShortNickName: "Tavrel Test PDF"
*NickName: "Tavrel Test PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsManualCopies: False
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A5/A5: "<</PageSize[420 595]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageRegion A5/A5: "<</PageSize[420 595]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "14.17 14.17 581.10 827.72"
*ImageableArea Letter/US Letter: "14.17 14.17 597.83 777.83"
*ImageableArea A5/A5: "14.17 14.17 405.83 580.83"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension A5/A5: "420 595"
*OpenUI *Duplex/2-Sided Printing: PickOne
*OrderDependency: 10 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: "<</Duplex false>>setpagedevice"
*Duplex DuplexNoTumble/Long Edge: "<</Duplex true/Tumble false>>setpagedevice"
*Duplex DuplexTumble/Short Edge: "<</Duplex true/Tumble true>>setpagedevice"
*CloseUI: *Duplex
*DefaultFont: Courier
EOF

# The same printer with a border of 15 mm (42.52 points) on every side of every paper.
sed -e 's/TAVRELPDF.PPD/TAVRELWIDE.PPD/' -e 's/Tavrel Test PDF/Tavrel Test Wide/' \
  -e 's|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: "42.52 42.52 552.48 799.48"|' \
  -e 's|^\*ImageableArea Letter/US Letter: .*|*ImageableArea Letter/US Letter: "42.52 42.52 569.48 749.48"|' \
  -e 's|^\*ImageableArea A5/A5: .*|*ImageableArea A5/A5: "42.52 42.52 377.48 552.48"|' \
  "$dir/tavrel-pdf.ppd" >"$dir/tavrel-wide.ppd"

# Start cupsd in the foreground of a background job; its pid is ours to stop.
stop_cupsd
cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" \
  </dev/null >"$dir/log/cupsd.out" 2>&1 &
echo $! >"$dir/cupsd.pid"

export CUPS_SERVER="$dir/cups.sock"
ready=0
for _ in $(seq 1 100); do
  if ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
    break
  fi
  if [ -S "$dir/cups.sock" ] && lpstat -r 2>/dev/null | grep -q "is running"; then
    ready=1
    break
  fi
  sleep 0.1
done
if [ "$ready" != 1 ]; then
  echo "cups.sh: cupsd did not start; see below" >&2
  cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
  stop_cupsd
  exit 1
fi

if ! lpadmin -p tavrel-raw -E -v tavrelcapture:/tavrel-raw >"$dir/log/lpadmin.out" 2>&1 ||
   ! lpadmin -p tavrel-pdf -E -v tavrelcapture:/tavrel-pdf -P "$dir/tavrel-pdf.ppd" \
     -o printer-is-shared=false >>"$dir/log/lpadmin.out" 2>&1 ||
   ! lpadmin -p tavrel-wide -E -v tavrelcapture:/tavrel-wide -P "$dir/tavrel-wide.ppd" \
     -o printer-is-shared=false >>"$dir/log/lpadmin.out" 2>&1 ||
   ! lpadmin -p tavrel-reject -E -v tavrelcapture:/tavrel-reject >>"$dir/log/lpadmin.out" 2>&1 ||
   ! cupsreject -r "refuses every job" tavrel-reject >>"$dir/log/lpadmin.out" 2>&1 ||
   ! lpadmin -d tavrel-pdf >>"$dir/log/lpadmin.out" 2>&1; then
  echo "cups.sh: could not create the test queues" >&2
  cat "$dir/log/lpadmin.out" "$dir/log/error_log" >&2 2>/dev/null || true
  stop_cupsd
  exit 1
fi

echo "CUPS_SERVER=$dir/cups.sock"
echo "TAVREL_CUPS_OUTPUT=$dir/output"
echo "TAVREL_CUPS_RAW_QUEUE=tavrel-raw"
echo "TAVREL_CUPS_PDF_QUEUE=tavrel-pdf"
echo "TAVREL_CUPS_REJECT_QUEUE=tavrel-reject"
echo "TAVREL_CUPS_WIDE_QUEUE=tavrel-wide"
