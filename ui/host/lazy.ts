// The host modules that are loaded on first use. Each import() here makes the build emit the
// module as its own chunk, which takes hostInvoke and its companions from the main bundle.
export const loadEventModule = () => import('./event');
export const loadWindowModule = () => import('./window');
export const loadDpiModule = () => import('./dpi');
export const loadDialogModule = () => import('./dialog');
export const loadOpenerModule = () => import('./opener');
