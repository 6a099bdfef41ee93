// A `SyncInfo` for the tests of the views that show it.
import type { SyncInfo, SyncStatus } from '../types';

export const syncInfo = (status: SyncStatus, fields: Partial<SyncInfo> = {}): SyncInfo => ({
  status,
  enabled: true,
  pending: 0,
  tooLarge: 0,
  ...fields,
});
