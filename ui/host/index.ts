// The host's web programming interface carried by the main bundle; the host modules loaded on
// first use (import('./event') and the like) take hostInvoke and its companions from that bundle.
export { hasNativeHost, NO_HOST_ERROR } from './bridge';
export type { HostBridge, HostEvent, InvokeArgs, InvokeOptions } from './bridge';
export { hostInvoke } from './invoke';
