"""Runs one command of a benchmark: wall time and peak resident memory of the child."""
import os
import subprocess
import sys
import time


def timed_usage(cmd, env=None):
    """(seconds, resource usage) of one run; exits the benchmark when the command fails."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit("failed: " + " ".join(cmd))
    return elapsed, usage


def timed_run(cmd, env=None):
    """(seconds, max RSS in MiB) of one run; exits the benchmark when the command fails."""
    elapsed, usage = timed_usage(cmd, env)
    return elapsed, usage.ru_maxrss / 1024.0
