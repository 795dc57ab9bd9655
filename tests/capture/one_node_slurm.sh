# A one-node Slurm cluster of this machine, its daemons, configuration and state in $scratch, on
# ports of its own, so that a cluster of the machine's, or a test beside it, is not this one. Sourced
# after farm_common.sh (scratch, cleanups, fail, wait_for, stop_daemon); leaves SLURM_CONF exported.
start_one_node_slurm() {
  local program port host
  for program in munged slurmctld slurmd sbatch squeue sinfo; do
    command -v "$program" >/dev/null || fail "$program is missing (scripts/install-deps.sh test)"
  done
  port=$((20000 + $$ % 20000))
  host="$(hostname -s)"
  mkdir -p "$scratch/state" "$scratch/spool"
  munged --force --socket="$scratch/munge.socket" --pid-file="$scratch/munged.pid" \
    --log-file="$scratch/munged.log" --seed-file="$scratch/munge.seed" \
    --key-file=/etc/munge/munge.key || fail "munged did not start"
  cleanups+=('stop_daemon "$scratch/munged.pid"')
  cat >"$scratch/slurm.conf" <<CONF
ClusterName=brelvik
SlurmctldHost=$host
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$scratch/munge.socket
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
StateSaveLocation=$scratch/state
SlurmdSpoolDir=$scratch/spool
SlurmctldPidFile=$scratch/slurmctld.pid
SlurmdPidFile=$scratch/slurmd.pid
SlurmctldLogFile=$scratch/slurmctld.log
SlurmdLogFile=$scratch/slurmd.log
ReturnToService=2
MpiDefault=none
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
NodeName=$host CPUs=$(nproc) RealMemory=2000 State=UNKNOWN
PartitionName=main Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF="$scratch/slurm.conf"
  slurmctld -f "$SLURM_CONF" || fail "slurmctld did not start: $(tail -3 "$scratch/slurmctld.log")"
  cleanups+=('stop_daemon "$scratch/slurmctld.pid"')
  slurmd -f "$SLURM_CONF" || fail "slurmd did not start: $(tail -3 "$scratch/slurmd.log")"
  cleanups+=('stop_daemon "$scratch/slurmd.pid"')
  wait_for 60 sh -c 'sinfo -h -o %t 2>/dev/null | grep -q idle' ||
    fail "the node is not idle: $(sinfo 2>&1) $(tail -3 "$scratch/slurmd.log")"
}
