// The host's web programming interface carried by the main bundle; the host modules loaded on
// first use (./lazy) take hostInvoke and its companions from that bundle.
export { hasNativeHost, NO_HOST_ERROR } from './bridge';
export type { HostBridge, HostEvent, InvokeArgs, InvokeOptions } from './bridge';
export { hostInvoke } from './invoke';
export { hostListen } from './listen';
export { announceTakingKeys } from './keys';
export type { UnlistenFn } from './listen';
export { subscribeNow } from './subscribe';
export { loadDialogModule, loadDpiModule, loadEventModule, loadOpenerModule, loadWindowModule } from './lazy';
export { restartApp } from './process';
export { checkForUpdate, installUpdate } from './updater';
export type { UpdateInfo, UpdateProgress } from './updater';
