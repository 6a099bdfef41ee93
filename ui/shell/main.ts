// The entry script. The theme comes first so that every view's rules build on it.
import './theme.css';

import { mountApp } from './mount';

mountApp();
