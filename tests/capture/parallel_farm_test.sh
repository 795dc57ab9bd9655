#!/usr/bin/env bash
# A capture as 4 chunks run by GNU parallel over two --sshlogin hosts, then joined. The hosts are
# two sshd servers of the test's own on ports of this machine, with keys made for the run: every
# chunk goes through ssh as it would to another machine sharing the folder.
#   parallel_farm_test.sh CAPTURE SOURCE_DIR
capture="$1"
source="$2"
. "$(dirname "$0")/farm_common.sh"
for program in parallel ssh ssh-keygen /usr/sbin/sshd; do
  command -v "$program" >/dev/null || fail "$program is missing (scripts/install-deps.sh test)"
done

port=$((40000 + $$ % 20000))
ssh-keygen -q -t ed25519 -N '' -f "$scratch/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$scratch/user_key"
cp "$scratch/user_key.pub" "$scratch/authorized_keys"
# sshd's own empty folder for its unprivileged child, which Debian makes only when its service runs.
mkdir -p /run/sshd
logins=()
for host in 1 2; do
  cat >"$scratch/sshd-$host.conf" <<CONF
Port $((port + host))
ListenAddress 127.0.0.1
HostKey $scratch/host_key
AuthorizedKeysFile $scratch/authorized_keys
PidFile $scratch/sshd-$host.pid
StrictModes no
UsePAM no
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
CONF
  /usr/sbin/sshd -f "$scratch/sshd-$host.conf" -E "$scratch/sshd-$host.log" || fail "sshd $host did not start"
  cleanups+=("stop_daemon '$scratch/sshd-$host.pid'")
  login="ssh -p $((port + host)) -i $scratch/user_key -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o BatchMode=yes -o LogLevel=ERROR $(id -un)@127.0.0.1"
  wait_for 10 $login true || fail "no ssh to host $host: $(tail -3 "$scratch/sshd-$host.log")"
  logins+=("1/$login")
done

whole_capture
export BRELVIK_CAPTURE="$capture"
BRELVIK_SSHLOGINS="$(IFS=,; echo "${logins[*]}")"
export BRELVIK_SSHLOGINS
(cd "$source" && "$source/packaging/farm/brelvik-capture-parallel" 4 "${range[@]}" --out "$scratch/frames") ||
  fail "the chunks of the frames failed"
(cd "$source" && "$source/packaging/farm/brelvik-capture-parallel" 4 "${video_range[@]}" --out "$scratch/video.mp4") ||
  fail "the chunks of the video failed"
for host in 1 2; do
  logins_seen="$(grep -c 'Accepted publickey' "$scratch/sshd-$host.log" || true)"
  [ "$logins_seen" -ge 2 ] || fail "host $host ran no chunk (its sshd saw $logins_seen logins)"
done
same_frames "$scratch/frames"
joined_video_is_whole "$scratch/video.mp4"
echo "the chunks run by parallel over two hosts are the whole capture's"
