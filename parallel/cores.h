#pragma once
// The cores this process may run on.
namespace wexla::parallel {

// The number of processors in the calling thread's CPU affinity mask
// (sched_getaffinity: what taskset or a container's cpuset allow), at least 1;
// the machine's processor count where the mask cannot be read.
int available_cores();

}  // namespace wexla::parallel
