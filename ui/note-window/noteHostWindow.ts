// The note page's own host window; callers test hasNativeHost first.
import { loadDpiModule, loadWindowModule } from '../host';
import type { Geometry } from '../notes/layout';
import type { HostWindow } from '../host/window';
import { COLLAPSED_HEIGHT, rememberedHeight } from './noteWindowRules';

export async function currentWindow(): Promise<HostWindow> {
  const { currentHostWindow } = await loadWindowModule();
  return currentHostWindow();
}

// Outer corner and inner size, physical pixels, as the layout entry holds them.
export async function readGeometry(): Promise<Geometry> {
  const win = await currentWindow();
  const position = await win.getOuterPosition();
  const size = await win.getInnerSize();
  return { x: position.x, y: position.y, w: size.width, h: size.height };
}

// The window's inner height as it is now, and a change of it to logical pixels that keeps the width.
async function innerHeight() {
  const win = await currentWindow();
  const { LogicalSize } = await loadDpiModule();
  const scale = await win.getScaleFactor();
  const size = await win.getInnerSize();
  return {
    physical: size.height,
    scale,
    set: (height: number) => win.setInnerSize(new LogicalSize(size.width / scale, height)),
  };
}

// Collapsing first remembers the height to restore, even if the resize fails.
export async function resizeForCollapse(collapsing: boolean, expandedHeight: { current: number }): Promise<void> {
  const height = await innerHeight();
  if (collapsing) expandedHeight.current = rememberedHeight(height.physical, height.scale);
  await height.set(collapsing ? COLLAPSED_HEIGHT : expandedHeight.current);
}

export async function setInnerHeight(logicalHeight: number): Promise<void> {
  await (await innerHeight()).set(logicalHeight);
}
