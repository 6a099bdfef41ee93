// Loaded on first use: the system's open and save file panels.
import { hostInvoke } from './invoke';

export interface FileFilter {
  name: string;
  // Without the leading dot, e.g. "quillet".
  extensions: string[];
}

export interface SaveDialogOptions {
  title?: string;
  // A folder, a file name, or a path to a file: the panel starts there.
  defaultPath?: string;
  filters?: FileFilter[];
}

export interface OpenDialogOptions extends SaveDialogOptions {
  multiple?: boolean;
  directory?: boolean;
}

// Only the options that were given go on the wire.
function definedOnly(options: object): Record<string, unknown> {
  return Object.fromEntries(Object.entries(options).filter(([, value]) => value !== undefined));
}

// Null when cancelled; a list of paths when `multiple` is set, else one path.
export function openFileDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  const { title, defaultPath, filters, multiple, directory } = options;
  return hostInvoke('plugin:dialog|open', definedOnly({ title, defaultPath, filters, multiple, directory }));
}

// Null when cancelled, else the chosen path.
export function saveFileDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  const { title, defaultPath, filters } = options;
  return hostInvoke('plugin:dialog|save', definedOnly({ title, defaultPath, filters }));
}
